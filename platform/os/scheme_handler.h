#pragma once
// Which program the desktop opens an address of a given scheme with (such as appstream:, which a
// software centre takes), asked of the desktop's own handler lookup: on Linux `xdg-mime query
// default x-scheme-handler/SCHEME`, which follows the desktop's mimeapps.list files and counts
// only handlers whose launcher exists. The lookup runs as a program started with an argument
// vector, never through a shell, with no input, its output bounded and its time limited.

#include <chrono>
#include <string>
#include <string_view>

namespace os {

// The launcher (desktop file name, e.g. "org.gnome.Software.desktop") of the default handler of
// `scheme`, or empty when none is registered, the scheme is not a plain lower-case scheme name,
// the lookup is missing, fails or takes longer than `timeout`, or the platform has no such
// lookup (Windows, macOS).
std::string DefaultSchemeHandler(std::string_view scheme,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(2));

}  // namespace os
