/*
 * Turns JSON text into a ParsedConfig and a checked document back into text. Both parse functions
 * start with ParseObject, which sets the error and leaves the document empty if the text is no
 * object. Only then do they create the document, which ReadSettings needs in place before it
 * stores anything. A refused value adds a problem line and the rest is still read.
 */
#include "platform/net/config_document.h"

#include <nlohmann/json.hpp>

namespace net {

namespace {

using nlohmann::json;

constexpr const char* kWhat = "Remote configuration: ";

constexpr size_t kMaxShownKey = 40;

// A key as it may be shown in a line: JSON-quoted, so control characters stay escaped, and cut
// short when long.
std::string Shown(const std::string& key) {
    std::string text = key.size() > kMaxShownKey ? key.substr(0, kMaxShownKey) + "..." : key;
    // The cut counts bytes and can split a UTF-8 character; the replace handler substitutes the
    // broken part, where the default handler would throw.
    return json(text).dump(-1, ' ', true, json::error_handler_t::replace);
}

void ReadSettings(const json& object, ParsedConfig& parsed) {
    for (const auto& [key, value] : object.items()) {
        // The JSON type decides: 12 is an integer, while 12.0 is a floating-point number and is
        // refused.
        bool integer = value.is_number_integer();
        // Large unsigned values are compared before the conversion to int64_t, which cannot hold
        // 18446744073709551615, for instance.
        if (integer && value.is_number_unsigned())
            integer = value.get<uint64_t>() <= kMaxSettingValue;
        int64_t number = integer ? value.get<int64_t>() : 0;
        if (integer && number >= 0 && number <= kMaxSettingValue) {
            parsed.document->settings[key] = static_cast<int32_t>(number);
        } else {
            parsed.problems.push_back(std::string(kWhat) + "the setting " + Shown(key) +
                                      " is not an integer from 0 to " +
                                      std::to_string(kMaxSettingValue) + "; it counts as absent");
        }
    }
}

// Bytes from 0x80 up fail too, so non-ASCII UTF-8 is refused; empty text passes.
bool IsPrintableAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Parses `text` as a JSON object, or says why it is malformed.
std::optional<json> ParseObject(std::string_view text, ParsedConfig& parsed) {
    // The false turns exceptions off, so bad syntax comes back as a discarded value.
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        parsed.error = "the document is not valid JSON";
        return std::nullopt;
    }
    if (!value.is_object()) {
        parsed.error = "the document is not a JSON object";
        return std::nullopt;
    }
    return value;
}

}  // namespace

ParsedConfig ParseConfigDocument(std::string_view text) {
    ParsedConfig parsed;
    auto value = ParseObject(text, parsed);
    if (!value) return parsed;
    // From here the parse counts as successful: {} gives empty settings, an empty assignment and
    // no problem line.
    parsed.document.emplace();
    if (auto it = value->find("settings"); it != value->end()) {
        if (it->is_object())
            ReadSettings(*it, parsed);
        else
            parsed.problems.push_back(std::string(kWhat) +
                                      "\"settings\" is not an object; no setting is used");
    }
    if (auto it = value->find("assignment"); it != value->end()) {
        if (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxAssignmentLength &&
            IsPrintableAscii(it->get_ref<const std::string&>()))
            parsed.document->assignment = it->get<std::string>();
        else
            parsed.problems.push_back(
                std::string(kWhat) + "\"assignment\" is not printable text of at most " +
                std::to_string(kMaxAssignmentLength) + " characters; it counts as absent");
    }
    return parsed;
}

// The top-level members are the settings themselves, so a whole document passed here would have
// its "settings" member refused as a non-integer.
ParsedConfig ParseConfigSettings(std::string_view text) {
    ParsedConfig parsed;
    auto value = ParseObject(text, parsed);
    if (!value) return parsed;
    parsed.document.emplace();
    ReadSettings(*value, parsed);
    return parsed;
}

std::string SerializeConfigDocument(const ConfigDocument& document) {
    // Starting from an object makes empty settings come out as {}; a default json value would be
    // written as null, which ParseConfigDocument reports as a problem.
    json settings = json::object();
    for (const auto& [key, value] : document.settings) settings[key] = value;
    return json{{"settings", settings}, {"assignment", document.assignment}}.dump(2) + "\n";
}

}  // namespace net
