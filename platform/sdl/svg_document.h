#pragma once
// SVG art parsed once and rasterised from that one parse at any size, whole or in bands on
// several threads at once. SvgDocument holds a parse (nanosvg's, compiled in
// platform/sdl/svg_nanosvg.c); nothing changes it once made, and the rasteriser only reads it,
// so any number of threads may rasterise one document together, each with a rasteriser of its
// own. A raster is 32-bit RGBA (SDL_PIXELFORMAT_RGBA32), scaled uniformly from the size the
// document declares. SvgDocumentCache keeps the parses of a program's art files, bounded.
//
// Documents may be hostile: one is refused when it is too long, declares no size, declares one
// the rasteriser cannot use, holds numbers the rasteriser cannot draw from (not finite, or a size
// or a gradient far past any picture), or cannot be parsed whole (out of memory); a raster is
// refused when it would be larger than kMaxSvgRasterSide a side or its drawing would reach more
// than about a million pixels away. Every refusal sets SDL's error text.

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct NSVGimage;

namespace frontend {

// The longest document parsed, and the largest raster side made (past any texture a renderer
// takes).
inline constexpr size_t kMaxSvgBytes = 4 << 20;
inline constexpr int kMaxSvgRasterSide = 16384;

// What makes the rasters: the vendored nanosvg (as of SDL_image 2.6.3) and this program's way of
// driving it. Raised whenever either changes what a raster's pixels are, so that rasters kept
// between runs by an older build are seen as stale.
inline constexpr uint32_t kSvgRasterMaker = 0x4E530002;  // "NS", our rasterising 2

// How a banded raster's rows are shared among its bands: bands of about equal work (the pixels
// the art's shapes fill in each row; art is busiest near the ground), or of equal height.
enum class BandSplit { EqualWork, EqualRows };

class SvgDocument {
public:
    // The parse of `text`; null, with SDL's error text saying why, when it is refused.
    static std::shared_ptr<const SvgDocument> Parse(std::string_view text);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // The size the document declares, in pixels.
    float width() const;
    float height() const;
    // About how much memory the parse holds.
    size_t bytes() const { return bytes_; }

    // The raster that fits `width` x `height` (keeping the document's aspect; a zero height
    // scales by the width alone, a zero width by the height, both zero leave the declared size).
    // Null with SDL's error set on failure.
    SDL_Surface* Rasterize(int width, int height) const;
    // The same raster as Rasterize(width, 0), made in `bands` horizontal bands at once, each on
    // a thread of its own (the calling one among them), into the one surface. Every thread has
    // ended when it returns. Null on failure of any band, with SDL's error set as for one pass.
    // The split decides where the bands meet, and so the anti-aliasing of edges crossing there.
    SDL_Surface* RasterizeInBands(int width, int bands,
                                  BandSplit split = BandSplit::EqualWork) const;
    // The size in pixels of the raster Rasterize(width, height) makes; false (SDL's error set)
    // when it would be refused.
    bool RasterSize(int width, int height, int& columns, int& rows) const {
        float scale = 1;
        return Fit(width, height, scale, columns, rows);
    }
    // The first row of each band of such a raster, and its height last (bands + 1 numbers,
    // rising, a row at least a band); empty when no raster of that width can be made.
    std::vector<int> BandTops(int width, int bands, BandSplit split) const;

private:
    SvgDocument(NSVGimage* image, size_t bytes, float reach)
        : image_(image), bytes_(bytes), reach_(reach) {}
    // The scale and size in pixels of a raster fitting width x height; false, with SDL's error
    // set, when it is refused.
    bool Fit(int width, int height, float& scale, int& columns, int& rows) const;
    // The scale and surface that a raster fitting width x height gets; null when it is refused.
    SDL_Surface* Surface(int width, int height, float& scale) const;
    NSVGimage* image_;
    size_t bytes_;
    float reach_;  // how far from the origin its drawing may reach, in document units
};

// Rasterises SVG text at a size, as SvgDocument::Rasterize does after parsing it. Null on
// failure.
SDL_Surface* RasterizeSvg(const std::string& svgText, int width, int height);

// SvgDocument::RasterizeInBands of the text's parse.
SDL_Surface* RasterizeSvgInBands(const std::string& svgText, int width, int bands,
                                 BandSplit split = BandSplit::EqualWork);

// The view box of a root element's tag text: its viewBox, else 0 0 width height (in px or
// without unit); false when it has neither.
bool SvgViewBox(std::string_view rootTag, float box[4]);

// The width and height an SVG document declares (width/height in px or unitless, else its
// viewBox); false when it declares neither.
bool SvgDeclaredSize(std::string_view svgText, float& width, float& height);

// The parses of art files by name, at most kMaxDocuments of them and about kMaxBytes in all
// (unless told other bounds), the least recently used dropped first; the one just asked for is
// kept whatever its size. A file's parse is made again when its bytes are not
// those it was made from (the art changed). Not for several threads at once.
class SvgDocumentCache {
public:
    static constexpr size_t kMaxDocuments = 64;
    static constexpr size_t kMaxBytes = 8 << 20;
    explicit SvgDocumentCache(size_t maxDocuments = kMaxDocuments, size_t maxBytes = kMaxBytes)
        : maxDocuments_(maxDocuments), maxBytes_(maxBytes) {}

    // The parse of `name`, whose bytes are `text`; null with SDL's error set when it is refused.
    std::shared_ptr<const SvgDocument> Get(const std::string& name, std::string_view text);
    size_t size() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::string name;
        size_t textSize;
        uint64_t textHash;
        std::shared_ptr<const SvgDocument> document;
    };
    std::list<Entry> entries_;  // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byName_;
    size_t maxDocuments_;
    size_t maxBytes_;
    size_t bytes_ = 0;
};

}  // namespace frontend
