#pragma once
// The remote configuration document and its checks. A document is a JSON object
//   {"settings": {"REWARD_DELAY": 12, "CHAL_COST": 7}, "assignment": "<id>"}
// in which both members may be absent. A setting is kept only when it is an integer from 0 to
// kMaxSettingValue; any other value, a "settings" that is not an object and an "assignment" that
// is not short printable text are each treated as absent, with one problem line saying so. A
// document that is not a JSON object at all is malformed: nothing of it is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/remote_config.h"

namespace net {

inline constexpr int32_t kMaxSettingValue = 100000;
inline constexpr size_t kMaxAssignmentLength = 128;

struct ConfigDocument {
    engine::ConfigValues settings;
    std::string assignment;
};

struct ParsedConfig {
    std::optional<ConfigDocument> document;  // empty when malformed
    std::string error;                       // why it is malformed
    std::vector<std::string> problems;       // one line per value treated as absent
};

// Reads a whole document.
ParsedConfig ParseConfigDocument(std::string_view text);
// Reads the settings object alone (the "settings" member of a document).
ParsedConfig ParseConfigSettings(std::string_view text);
// The document as it is kept in the cache: only what passed the checks.
std::string SerializeConfigDocument(const ConfigDocument& document);

}  // namespace net
