#pragma once
// A shared library opened at run time, for the optional libraries the game uses only on some runs
// (libcurl for the network, libvorbisfile for sound, SDL2_image for PNG files, fontconfig for an
// installed font): the program does not link them, so a start that never needs them does not
// load them and their own dependencies. `Open` loads a library by
// its soname with every symbol resolved at once (RTLD_NOW) and none made visible to other
// libraries (RTLD_LOCAL); `Bind` sets a typed function pointer from a symbol's name. Every
// failure leaves a text in `error()` that names the library and, for a symbol, the symbol.
//
// The library is closed when the object is destroyed. The game's users keep theirs for the whole
// process (one table per library, never destroyed), because code of the library may still run
// when static objects go away (libcurl's and its TLS library's exit handlers), and one table
// serves every user of a library in the process (the sound's decoding thread and its tests).

#include <memory>
#include <string>

// A user's table of a library's functions is made from one list of them, a macro applying its
// argument to rows X(member, symbol), so each symbol is named once:
//   #define TM_FOO_FUNCTIONS(X) X(open, foo_open) X(close, foo_close)
//   struct FooApi {
//       os::SharedLibrary library;
//       TM_FOO_FUNCTIONS(TM_LIBRARY_FUNCTION)
//       bool Load() { return library.Open("libfoo.so.1") TM_FOO_FUNCTIONS(TM_LIBRARY_BIND); }
//   };
// TM_LIBRARY_FUNCTION declares a member pointer typed from the library's own declaration of the
// symbol; TM_LIBRARY_BIND binds it by the symbol's name (`&& library.Bind(...)`, in list order, so
// the first symbol missing stops the loading and is the one error() names).
#define TM_LIBRARY_FUNCTION(member, symbol) decltype(&symbol) member = nullptr;
#define TM_LIBRARY_BIND(member, symbol) &&library.Bind(member, #symbol)
// For a build that links the library instead (the web build's one module): the member is set to
// the symbol itself.
#define TM_LIBRARY_LINKED(member, symbol) member = &symbol;

namespace os {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads `soname` (a name such as "libcurl.so.4", searched as the dynamic loader searches);
    // false with error() saying why when it cannot be loaded.
    bool Open(const std::string& soname);

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& soname() const { return soname_; }
    // What went wrong last: "libcurl.so.4: cannot be loaded (...)" or "... has no symbol ...".
    const std::string& error() const { return error_; }

    // Sets `function` to the symbol `name` of the open library; false, `function` null and error()
    // naming the library and the symbol when there is none.
    template <typename Function>
    bool Bind(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name);
    void Close();

    void* handle_ = nullptr;
    std::string soname_;
    std::string error_;
};

// A new table of a library's functions (a type with a `library` and a `bool Load()`, as above)
// with the library loaded and every function bound, or null with `error` saying why it could not
// be. For the one table of a library that a process keeps to its end.
template <class Api>
Api* LoadTable(std::string& error) {
    auto table = std::make_unique<Api>();
    if (table->Load()) return table.release();
    error = table->library.error();
    return nullptr;
}

}  // namespace os
