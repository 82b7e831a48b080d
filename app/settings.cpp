#include "app/settings.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <toml++/toml.h>

#include "app/toml_text.h"
#include "platform/engine/log.h"
#include "platform/net/http_client.h"

namespace tilemoor {
namespace {

// What a value must satisfy besides its type. The reason is the end of the error line.
struct Rule {
    std::function<bool(const std::string&)> text;
    std::function<bool(double)> number;
    std::string reason;
};

// One key of the file: its table, its name, where its value goes, and its rule.
struct Field {
    std::string_view table;
    std::string_view key;
    std::variant<std::string*, double*, bool*> target;
    Rule rule;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Characters no text setting may hold, since they hide or reorder what is shown: C0 and C1 control
// characters (tabs included) and the marks, embeddings, overrides and isolates of text direction.
bool HasHiddenControl(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        auto next = [&](size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        if (c < 0x20 || c == 0x7f) return true;
        if (c == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) return true;  // U+0080..U+009F
        if (c == 0xd8 && next(1) == 0x9c) return true;                     // U+061C
        if (c == 0xe2 && next(1) == 0x80 &&
            (next(2) == 0x8e || next(2) == 0x8f || (next(2) >= 0xaa && next(2) <= 0xae)))
            return true;  // U+200E, U+200F, U+202A..U+202E
        if (c == 0xe2 && next(1) == 0x81 && next(2) >= 0xa6 && next(2) <= 0xa9)
            return true;  // U+2066..U+2069
    }
    return false;
}

// Characters that cannot appear in an address: blanks and control characters.
bool HasBlankOrControl(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f) return true;
    }
    return false;
}

// An http or https address with something after the scheme.
bool IsWebAddress(const std::string& text) {
    if (HasBlankOrControl(text)) return false;
    return (StartsWith(text, "https://") && text.size() > 8) ||
           (StartsWith(text, "http://") && text.size() > 7);
}

// An address the game may send data to or take tuning from: empty (nothing is contacted),
// https, or plain http only to this machine, with no user name or password, as libcurl itself
// reads the address (so "http://localhost:80@other.example/" is not this machine).
bool IsServiceAddress(const std::string& text) {
    return text.empty() || (!HasBlankOrControl(text) && net::IsAllowedUrl(text));
}

// name@domain, without blanks.
bool IsEmailAddress(const std::string& text) {
    size_t at = text.find('@');
    return !HasBlankOrControl(text) && at != std::string::npos && at > 0 && at + 1 < text.size() &&
           text.find('@', at + 1) == std::string::npos;
}

Rule AnyText() { return {}; }
Rule WebAddress() { return {IsWebAddress, nullptr, "must be an http:// or https:// address"}; }
Rule ServiceAddress() {
    return {IsServiceAddress, nullptr,
            "must be empty or an https:// address (http:// only for this machine)"};
}
Rule EmailAddress() { return {IsEmailAddress, nullptr, "must be an e-mail address"}; }
// A number of seconds above 0 (or from 0, when `zeroAllowed`) up to `most`.
Rule Seconds(bool zeroAllowed, double most) {
    std::string limit = std::to_string(static_cast<int>(most));
    return {nullptr, [=](double v) { return (zeroAllowed ? v >= 0 : v > 0) && v <= most; },
            zeroAllowed ? "must be a number of seconds from 0 to " + limit
                        : "must be a number of seconds above 0 and at most " + limit};
}

std::vector<Field> Fields(Settings& s) {
    return {
        {"store", "rate_url", &s.store.rateUrl, WebAddress()},
        {"store", "download_url", &s.store.downloadUrl, WebAddress()},
        {"remote_config", "url", &s.remoteConfig.url, ServiceAddress()},
        {"remote_config", "timeout_seconds", &s.remoteConfig.timeoutSeconds, Seconds(false, 60)},
        {"analytics", "url", &s.analytics.url, ServiceAddress()},
        {"analytics", "api_key", &s.analytics.apiKey, AnyText()},
        {"ads", "app_id", &s.ads.appId, AnyText()},
        {"ads", "rewarded_unit_id", &s.ads.rewardedUnitId, AnyText()},
        {"ads", "demo_load_latency_seconds", &s.ads.demoLoadLatencySeconds, Seconds(true, 60)},
        {"ads", "demo_fill", &s.ads.demoFill, Rule{}},
        {"ads", "demo_fail_share", &s.ads.demoFailShare,
         Rule{nullptr, [](double v) { return v >= 0 && v <= 1; }, "must be a number from 0 to 1"}},
        {"ads", "demo_video_seconds", &s.ads.demoVideoSeconds, Seconds(false, 120)},
        {"contact", "email", &s.contact.email, EmailAddress()},
        {"contact", "art_site", &s.contact.artSite, WebAddress()},
        {"game", "show_meanings", &s.game.showMeanings, Rule{}},
        {"reminders", "enabled", &s.reminders.enabled, Rule{}},
    };
}

// The type of a TOML value as the player wrote it.
const char* TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "text";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a floating-point number";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        default:
            return "a date or time";
    }
}

// Writes `node` into the field when its type and rule allow; returns the complaint otherwise.
std::string Apply(const Field& field, const toml::node& node) {
    if (auto* text = std::get_if<std::string*>(&field.target)) {
        const auto* value = node.as_string();
        if (value == nullptr) return std::string("should be text, not ") + TypeName(node);
        if (HasHiddenControl(value->get()))
            return "must not hold control characters or text-direction marks";
        if (field.rule.text && !field.rule.text(value->get())) return field.rule.reason;
        **text = value->get();
    } else if (auto* number = std::get_if<double*>(&field.target)) {
        if (!node.is_integer() && !node.is_floating_point()) {
            return std::string("should be a number, not ") + TypeName(node);
        }
        double value = node.value<double>().value_or(std::numeric_limits<double>::quiet_NaN());
        if (field.rule.number && !field.rule.number(value)) return field.rule.reason;
        **number = value;
    } else {
        const auto* value = node.as_boolean();
        if (value == nullptr) return std::string("should be true or false, not ") + TypeName(node);
        *std::get<bool*>(field.target) = value->get();
    }
    return {};
}

// "Settings file <path>, line <n>: " for an error line.
std::string Where(const std::string& path, const toml::source_region& source) {
    return "Settings file " + path + ", line " + std::to_string(source.begin.line) + ": ";
}

// One complaint about the file, kept until all are known so they are logged in file order.
struct Complaint {
    int64_t line;
    std::string text;
};

void ApplyDocument(const toml::table& document, const std::string& path, Settings& settings,
                   std::vector<Complaint>& complaints) {
    std::vector<Field> fields = Fields(settings);
    auto complain = [&](const toml::source_region& source, std::string text) {
        complaints.push_back(
            {static_cast<int64_t>(source.begin.line), Where(path, source) + std::move(text)});
    };
    for (const auto& [tableName, tableNode] : document) {
        const toml::table* table = tableNode.as_table();
        bool known = false;
        for (const Field& field : fields) known = known || field.table == tableName.str();
        if (table == nullptr || !known) {
            complain(tableName.source(), "unknown setting \"" + std::string(tableName.str()) +
                                             "\" is ignored (see docs/settings.md)");
            continue;
        }
        for (const auto& [key, node] : *table) {
            const Field* match = nullptr;
            for (const Field& field : fields) {
                if (field.table == tableName.str() && field.key == key.str()) match = &field;
            }
            std::string name = std::string(tableName.str()) + "." + std::string(key.str());
            if (match == nullptr) {
                complain(key.source(),
                         "unknown setting \"" + name + "\" is ignored (see docs/settings.md)");
                continue;
            }
            std::string complaint = Apply(*match, node);
            if (!complaint.empty()) {
                complain(node.source(), name + " " + complaint + "; keeping its default");
            }
        }
    }
}

}  // namespace

Settings Settings::Load(const std::filesystem::path& file) {
    Settings settings;
    const std::string path = file.string();
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return settings;

    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    if (in) content << in.rdbuf();
    if (!in || std::filesystem::is_directory(status)) {
        engine::Log::Error("Cannot read settings file " + path +
                           "; the game starts on the built-in settings");
        return settings;
    }
    try {
        toml::table document = ParseToml(content.str(), path);
        std::vector<Complaint> complaints;
        ApplyDocument(document, path, settings, complaints);
        std::stable_sort(complaints.begin(), complaints.end(),
                         [](const Complaint& a, const Complaint& b) { return a.line < b.line; });
        for (const Complaint& complaint : complaints) engine::Log::Error(complaint.text);
        using std::filesystem::perms;
        if (!settings.analytics.apiKey.empty() &&
            (status.permissions() & (perms::group_read | perms::others_read)) != perms::none) {
            engine::Log::Error("Settings file " + path +
                               " holds a key and can be read by other users of this computer; "
                               "make it private (chmod 600)");
        }
    } catch (const toml::parse_error& error) {
        const auto& begin = error.source().begin;
        engine::Log::Error("Settings file " + path + ", line " + std::to_string(begin.line) +
                           ", column " + std::to_string(begin.column) + ": " +
                           std::string(error.description()) +
                           "; the game starts on the built-in settings");
        return Settings();
    }
    return settings;
}

}  // namespace tilemoor
