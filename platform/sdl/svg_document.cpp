#include "platform/sdl/svg_document.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "nanosvg.h"
#include "nanosvgrast.h"
#include "platform/sdl/raster_store.h"

// The parse and the raster that leave by a long jump when memory runs out (svg_nanosvg.c).
extern "C" NSVGimage* tm_svg_parse(char* input, int* out_of_memory);
extern "C" int tm_svg_rasterize(NSVGrasterizer** r, NSVGimage* image, float tx, float ty,
                                float scale, unsigned char* dst, int w, int h, int stride);

namespace frontend {

namespace {

// The value of attribute `name` inside the tag text, or empty.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t after = pos + name.size();
        while (after < tag.size() && std::isspace(static_cast<unsigned char>(tag[after]))) ++after;
        if (startsWord && after < tag.size() && tag[after] == '=') {
            size_t q = after + 1;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                size_t end = tag.find(tag[q], q + 1);
                if (end != std::string_view::npos) return tag.substr(q + 1, end - q - 1);
            }
            return {};
        }
        pos = after;
    }
    return {};
}

// A length in px or without unit; false for other units.
bool ParseLength(std::string_view v, float& out) {
    std::string s(v);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || !(out > 0)) return false;
    std::string_view rest(end);
    return rest.empty() || rest == "px";
}

// A length attribute that the rasteriser reads as a positive size: a positive number in any unit
// but a percentage (of nothing, on the root element).
bool PositiveLength(std::string_view v) {
    std::string s(v);
    char* end = nullptr;
    float value = std::strtof(s.c_str(), &end);
    return end != s.c_str() && value > 0 && std::isfinite(value) &&
           std::string_view(end).find('%') == std::string_view::npos;
}

// The four numbers of the tag's view box (commas or spaces between them), whatever they are;
// false when it has not four.
bool ViewBoxNumbers(std::string_view tag, float v[4]) {
    std::string text(Attribute(tag, "viewBox"));
    for (char& c : text)
        if (c == ',') c = ' ';
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    return true;
}

// The root element's tag text (from "<svg" to before its '>'); false when there is none.
bool RootTag(std::string_view svgText, std::string_view& tag) {
    size_t open = svgText.find("<svg");
    size_t close = open == std::string::npos ? open : svgText.find('>', open);
    if (close == std::string::npos) return false;
    tag = svgText.substr(open, close - open);
    return true;
}

// True when the document's root element gives it a size (a view box, or a width and a height).
// The parser makes something of any text, so one without is refused before it is parsed.
bool SvgHasSize(std::string_view svgText) {
    std::string_view tag;
    float box[4];
    return RootTag(svgText, tag) &&
           (SvgViewBox(tag, box) ||
            (PositiveLength(Attribute(tag, "width")) && PositiveLength(Attribute(tag, "height"))));
}

bool IsGradient(const NSVGpaint& paint) {
    return paint.type == NSVG_PAINT_LINEAR_GRADIENT || paint.type == NSVG_PAINT_RADIAL_GRADIENT;
}

// About how much memory the parse holds: its shapes, paths, points and gradients.
size_t ParseBytes(const NSVGimage* image) {
    size_t bytes = sizeof(NSVGimage);
    for (const NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        bytes += sizeof(NSVGshape);
        for (const NSVGpaint* paint : {&shape->fill, &shape->stroke})
            if (IsGradient(*paint) && paint->gradient)
                bytes += sizeof(NSVGgradient) +
                         sizeof(NSVGgradientStop) * static_cast<size_t>(paint->gradient->nstops);
        for (const NSVGpath* path = shape->paths; path; path = path->next)
            bytes += sizeof(NSVGpath) + sizeof(float) * 2 * static_cast<size_t>(path->npts);
    }
    return bytes;
}

// Makes every gradient of one stop a plain paint of that stop's colour. The rasteriser fills its
// colour table for such a gradient from 256 stops, reading far past the one there is; a gradient
// of one stop is that colour everywhere, which is what the plain paint draws.
void PlainOneStopGradients(NSVGimage* image) {
    for (NSVGshape* shape = image->shapes; shape; shape = shape->next)
        for (NSVGpaint* paint : {&shape->fill, &shape->stroke})
            if (IsGradient(*paint) && paint->gradient && paint->gradient->nstops == 1) {
                const unsigned int color = paint->gradient->stops[0].color;
                SDL_free(paint->gradient);  // the parser's allocator
                paint->type = NSVG_PAINT_COLOR;
                paint->color = color;
            }
}

// The largest coordinate, stroke and document size in pixels that a raster may reach, and the
// largest value in a gradient's transform: within these the rasteriser's fixed-point positions
// and its gradient lookups hold no overflow and no not-a-number.
constexpr float kMaxRasterCoordinate = 1 << 20;
constexpr float kMaxGradientTransform = 1e9f;

bool Bounded(const float* v, int n, float bound) {
    for (int i = 0; i < n; ++i)
        if (!(std::abs(v[i]) <= bound)) return false;
    return true;
}

// Whether every number the rasteriser will compute from is finite and bounded (a raster's own
// scale is checked against Reach).
bool Drawable(const NSVGimage* image) {
    if (!(image->width <= kMaxRasterCoordinate && image->height <= kMaxRasterCoordinate))
        return false;
    constexpr float kFinite = std::numeric_limits<float>::max();
    for (const NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        if (!Bounded(shape->bounds, 4, kFinite) || !Bounded(&shape->strokeWidth, 1, kFinite) ||
            !Bounded(&shape->miterLimit, 1, kFinite))
            return false;
        for (const NSVGpaint* paint : {&shape->fill, &shape->stroke})
            if (IsGradient(*paint) && !Bounded(paint->gradient->xform, 6, kMaxGradientTransform))
                return false;
    }
    return true;
}

// How far from the origin, in document units, anything the rasteriser draws may reach: the
// shapes' bounds, grown by their strokes and the longest miter they allow.
float Reach(const NSVGimage* image) {
    float reach = std::max(image->width, image->height);
    for (const NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        float grow = 0;
        if (shape->stroke.type != NSVG_PAINT_NONE)
            grow = shape->strokeWidth * std::max(1.0f, shape->miterLimit);
        for (float b : shape->bounds) reach = std::max(reach, std::abs(b) + grow);
    }
    return reach;
}

// Gives a transparent pixel of row `y` the colour of its visible neighbours, as the rasteriser
// does at the end of a pass over the whole raster (including its rule that neither the first row
// nor the first column lends its colour). A band's pass does it within the band alone; this does
// it again where a neighbour lay in another band.
void Defringe(SDL_Surface* surface, int y) {
    const int w = surface->w, h = surface->h, stride = surface->pitch;
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * stride;
    for (int x = 0; x < w; ++x, row += 4) {
        if (row[3] != 0) continue;
        int r = 0, g = 0, b = 0, n = 0;
        auto lend = [&](const Uint8* p) {
            r += p[0];
            g += p[1];
            b += p[2];
            ++n;
        };
        if (x - 1 > 0 && row[-1] != 0) lend(row - 4);
        if (x + 1 < w && row[7] != 0) lend(row + 4);
        if (y - 1 > 0 && row[-stride + 3] != 0) lend(row - stride);
        if (y + 1 < h && row[stride + 3] != 0) lend(row + stride);
        if (n > 0) {
            row[0] = static_cast<Uint8>(r / n);
            row[1] = static_cast<Uint8>(g / n);
            row[2] = static_cast<Uint8>(b / n);
        }
    }
}

// A rasteriser of the calling thread's own, made at its first raster and deleted when it goes.
struct Rasterizer {
    NSVGrasterizer* r = nullptr;
    ~Rasterizer() {
        if (r) nsvgDeleteRasterizer(r);
    }
    // Draws rows [top, top + rows) of the document at `scale` into `dst`; false when memory ran
    // out.
    bool Draw(NSVGimage* image, float scale, int top, SDL_Surface* into, int rows) {
        return tm_svg_rasterize(&r, image, 0, -static_cast<float>(top), scale,
                                static_cast<unsigned char*>(into->pixels) + top * into->pitch,
                                into->w, rows, into->pitch) == 0;
    }
    // The same, of only the shapes that can reach those rows: the others would give the band no
    // edge and no pixel, and each band would otherwise flatten every shape of the document. The
    // shapes are copied (their paths and paints shared, read only), since the parse's own list is
    // being read by the other bands.
    bool DrawBand(const NSVGimage* image, float scale, int top, SDL_Surface* into, int rows) {
        band_.clear();
        for (const NSVGshape* shape = image->shapes; shape; shape = shape->next) {
            // Where the shape may draw, in rows: its bounds, grown by its stroke at the longest
            // miter or square cap it allows, and by a row for the rounding of its edges.
            float grow = 1;
            if (shape->stroke.type != NSVG_PAINT_NONE)
                grow += shape->strokeWidth * scale * std::max(1.5f, shape->miterLimit);
            const float above = shape->bounds[1] * scale - grow;
            const float below = shape->bounds[3] * scale + grow;
            if (below >= top && above <= top + rows) band_.push_back(*shape);
        }
        for (size_t i = 0; i + 1 < band_.size(); ++i) band_[i].next = &band_[i + 1];
        if (!band_.empty()) band_.back().next = nullptr;
        NSVGimage part = *image;
        part.shapes = band_.empty() ? nullptr : band_.data();
        return Draw(&part, scale, top, into, rows);
    }

private:
    std::vector<NSVGshape> band_;  // the shapes of the band being drawn
};

}  // namespace

bool SvgViewBox(std::string_view tag, float box[4]) {
    if (ViewBoxNumbers(tag, box) && box[2] > 0 && box[3] > 0) return true;
    box[0] = box[1] = 0;
    return ParseLength(Attribute(tag, "width"), box[2]) &&
           ParseLength(Attribute(tag, "height"), box[3]);
}

bool SvgDeclaredSize(std::string_view svgText, float& width, float& height) {
    std::string_view tag;
    if (!RootTag(svgText, tag)) return false;
    if (ParseLength(Attribute(tag, "width"), width) &&
        ParseLength(Attribute(tag, "height"), height))
        return true;
    float v[4];
    if (!ViewBoxNumbers(tag, v) || !(v[2] > 0 && v[3] > 0)) return false;
    width = v[2];
    height = v[3];
    return true;
}

std::shared_ptr<const SvgDocument> SvgDocument::Parse(std::string_view text) {
    if (text.size() > kMaxSvgBytes) {
        SDL_SetError("an SVG document longer than %zu bytes", kMaxSvgBytes);
        return nullptr;
    }
    if (!SvgHasSize(text)) {
        SDL_SetError("not an SVG document with a size or a view box");
        return nullptr;
    }
    // The parser writes into its input, and reads a url( reference without its ")" on past the
    // end of the attribute, up to 67 bytes further: the copy it is given ends in zeros for that.
    std::string input(text);
    input.append(256, '\0');
    int outOfMemory = 0;
    NSVGimage* image = tm_svg_parse(input.data(), &outOfMemory);
    if (!image || !(image->width > 0) || !(image->height > 0) || !std::isfinite(image->width) ||
        !std::isfinite(image->height)) {
        if (image) nsvgDelete(image);
        if (outOfMemory)
            SDL_OutOfMemory();
        else
            SDL_SetError("Couldn't parse SVG image");
        return nullptr;
    }
    if (!Drawable(image)) {
        nsvgDelete(image);
        SDL_SetError("an SVG document with numbers out of bounds");
        return nullptr;
    }
    PlainOneStopGradients(image);
    return std::shared_ptr<const SvgDocument>(
        new SvgDocument(image, ParseBytes(image), Reach(image)));
}

SvgDocument::~SvgDocument() { nsvgDelete(image_); }

float SvgDocument::width() const { return image_->width; }
float SvgDocument::height() const { return image_->height; }

bool SvgDocument::Fit(int width, int height, float& scale, int& columns, int& rows) const {
    // The scale and size in the rasteriser's float arithmetic, as SDL_image sized its rasters.
    scale = 1.0f;
    if (width > 0 && height > 0)
        scale = std::min(static_cast<float>(width) / image_->width,
                         static_cast<float>(height) / image_->height);
    else if (width > 0)
        scale = static_cast<float>(width) / image_->width;
    else if (height > 0)
        scale = static_cast<float>(height) / image_->height;
    const float across = std::ceil(image_->width * scale);
    const float down = std::ceil(image_->height * scale);
    if (!(across >= 1 && across <= kMaxSvgRasterSide && down >= 1 && down <= kMaxSvgRasterSide)) {
        SDL_SetError("an SVG raster of %g x %g pixels is out of bounds", across, down);
        return false;
    }
    if (!(reach_ * scale <= kMaxRasterCoordinate)) {
        SDL_SetError("an SVG document drawing %g pixels away", reach_ * scale);
        return false;
    }
    columns = static_cast<int>(across);
    rows = static_cast<int>(down);
    return true;
}

SDL_Surface* SvgDocument::Surface(int width, int height, float& scale) const {
    int columns = 0, rows = 0;
    if (!Fit(width, height, scale, columns, rows)) return nullptr;
    return SDL_CreateRGBSurfaceWithFormat(0, columns, rows, 32, SDL_PIXELFORMAT_RGBA32);
}

SDL_Surface* SvgDocument::Rasterize(int width, int height) const {
    float scale = 1;
    SDL_Surface* surface = Surface(width, height, scale);
    if (!surface) return nullptr;
    if (!Rasterizer().Draw(image_, scale, 0, surface, surface->h)) {
        SDL_FreeSurface(surface);
        SDL_OutOfMemory();
        return nullptr;
    }
    return surface;
}

namespace {

// The first row of each of `bands` bands of a raster of `rows` x `columns` pixels at `scale`,
// and `rows` last, for bands of about equal work. A row's work is its pixels and, for every
// shape that can reach it, the shape's width (what its scanlines fill); in the themes' art equal
// bands left the ground's band four times the sky's time.
std::vector<int> EqualWorkTops(const NSVGimage* image, float scale, int rows, int columns,
                               int bands) {
    // The work that starts and stops at each row, summed down the raster below.
    std::vector<double> step(static_cast<size_t>(rows) + 1, 0.0);
    step[0] += columns;
    for (const NSVGshape* shape = image->shapes; shape; shape = shape->next) {
        if (!(shape->flags & NSVG_FLAGS_VISIBLE)) continue;
        float grow = 1;
        if (shape->stroke.type != NSVG_PAINT_NONE)
            grow += shape->strokeWidth * scale * std::max(1.5f, shape->miterLimit);
        const float left = std::max(0.0f, shape->bounds[0] * scale - grow);
        const float right = std::min(static_cast<float>(columns), shape->bounds[2] * scale + grow);
        const float above = std::max(0.0f, shape->bounds[1] * scale - grow);
        const float below = std::min(static_cast<float>(rows), shape->bounds[3] * scale + grow);
        if (!(right > left) || !(below > above)) continue;
        const auto from = static_cast<size_t>(above), to = static_cast<size_t>(std::ceil(below));
        step[from] += right - left;
        step[std::min(to, static_cast<size_t>(rows))] -= right - left;
    }
    std::vector<double> before(static_cast<size_t>(rows) + 1, 0.0);  // work of the rows above
    double perRow = 0;
    for (int y = 0; y < rows; ++y) {
        perRow += step[static_cast<size_t>(y)];
        before[static_cast<size_t>(y) + 1] = before[static_cast<size_t>(y)] + perRow;
    }
    std::vector<int> tops(static_cast<size_t>(bands) + 1, rows);
    tops[0] = 0;
    for (int band = 1; band < bands; ++band) {
        const double share = before.back() * band / bands;
        int top = static_cast<int>(std::lower_bound(before.begin(), before.end(), share) -
                                   before.begin());
        // Every band keeps a row at least, above and below it.
        top = std::clamp(top, tops[static_cast<size_t>(band) - 1] + 1, rows - (bands - band));
        tops[static_cast<size_t>(band)] = top;
    }
    return tops;
}

}  // namespace

std::vector<int> SvgDocument::BandTops(int width, int bands, BandSplit split) const {
    float scale = 1;
    int columns = 0, rows = 0;
    if (width <= 0 || !Fit(width, 0, scale, columns, rows)) return {};
    bands = std::clamp(bands, 1, rows);
    if (split == BandSplit::EqualWork) return EqualWorkTops(image_, scale, rows, columns, bands);
    std::vector<int> tops;
    for (int band = 0; band <= bands; ++band) tops.push_back(rows * band / bands);
    return tops;
}

SDL_Surface* SvgDocument::RasterizeInBands(int width, int bands, BandSplit split) const {
    if (bands <= 1 || width <= 0) return Rasterize(width, 0);
    float scale = 1;
    SDL_Surface* whole = Surface(width, 0, scale);
    if (!whole) return nullptr;
    const int rows = whole->h;
    bands = std::min(bands, rows);
    const std::vector<int> tops = BandTops(width, bands, split);
    auto top = [&](int band) { return tops[static_cast<size_t>(band)]; };
    // Each thread takes the next band until none is left, the lowest first (art is usually
    // busiest near the ground), so a helper that starts late leaves its bands to the others.
    // A band is rasterised straight into its rows of the one surface, moved up by its top row.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        Rasterizer rasterizer;
        for (int k; !failed && (k = next++) < bands;) {
            const int band = bands - 1 - k, from = top(band);
            if (!rasterizer.DrawBand(image_, scale, from, whole, top(band + 1) - from))
                failed = true;
        }
    };
    {
        // Joins its threads when it goes, as std::jthread would (which not every standard
        // library has).
        struct Helpers {
            std::vector<std::thread> threads;
            ~Helpers() {
                for (std::thread& thread : threads) thread.join();
            }
        } helpers;
        for (int i = 1; i < bands; ++i) {
            try {
                helpers.threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no more threads: this one and those started do all the bands
            }
        }
        work();
    }  // the helpers are joined here
    if (failed) {
        SDL_FreeSurface(whole);
        SDL_OutOfMemory();
        return nullptr;
    }
    // A band's first two rows and its last took no colour from the band next to them.
    for (int band = 1; band < bands; ++band)
        for (int y = std::max(0, top(band) - 1); y <= std::min(rows - 1, top(band) + 1); ++y)
            Defringe(whole, y);
    return whole;
}

SDL_Surface* RasterizeSvg(const std::string& svgText, int width, int height) {
    auto document = SvgDocument::Parse(svgText);
    return document ? document->Rasterize(width, height) : nullptr;
}

SDL_Surface* RasterizeSvgInBands(const std::string& svgText, int width, int bands,
                                 BandSplit split) {
    auto document = SvgDocument::Parse(svgText);
    return document ? document->RasterizeInBands(width, bands, split) : nullptr;
}

std::shared_ptr<const SvgDocument> SvgDocumentCache::Get(const std::string& name,
                                                         std::string_view text) {
    const uint64_t hash = RasterStore::Hash(text.data(), text.size());
    if (auto found = byName_.find(name); found != byName_.end()) {
        auto entry = found->second;
        if (entry->textSize == text.size() && entry->textHash == hash) {
            entries_.splice(entries_.begin(), entries_, entry);
            return entry->document;
        }
        bytes_ -= entry->document->bytes();  // the art changed: parsed anew below
        byName_.erase(found);
        entries_.erase(entry);
    }
    auto document = SvgDocument::Parse(text);
    if (!document) return nullptr;
    entries_.push_front({name, text.size(), hash, document});
    byName_[name] = entries_.begin();
    bytes_ += document->bytes();
    while (entries_.size() > 1 && (entries_.size() > maxDocuments_ || bytes_ > maxBytes_)) {
        bytes_ -= entries_.back().document->bytes();
        byName_.erase(entries_.back().name);
        entries_.pop_back();
    }
    return document;
}

}  // namespace frontend
