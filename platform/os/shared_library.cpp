/*
 * Owns one dlopen handle; loading, lookup and closing all turn on whether it is null, and a failed
 * load or lookup leaves its text in error_.
 */
#include "platform/os/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace os {

SharedLibrary::~SharedLibrary() { Close(); }

// The source's handle becomes null, so its destructor does not close the library now held here.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      soname_(std::move(other.soname_)),
      error_(std::move(other.error_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        soname_ = std::move(other.soname_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool SharedLibrary::Open(const std::string& soname) {
    // Pointers bound from a library held before must not be called after this, even if the new
    // load fails.
    Close();
    soname_ = soname;
    error_.clear();
    handle_ = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = soname + ": cannot be loaded (" + (reason ? reason : "no reason given") + ")";
        return false;
    }
    return true;
}

void* SharedLibrary::Symbol(const char* name) {
    if (!handle_) {
        error_ = soname_ + ": not loaded, so it has no symbol " + name;
        return nullptr;
    }
    dlerror();  // clears an earlier failure, so the one below is this lookup's
    void* symbol = dlsym(handle_, name);
    // A symbol whose address is null counts as missing; success leaves an older error_ text
    // standing.
    if (!symbol) error_ = soname_ + ": has no symbol " + name;
    return symbol;
}

void SharedLibrary::Close() {
    if (handle_) dlclose(handle_);
    // Keeps a later Close from releasing the handle twice.
    handle_ = nullptr;
}

}  // namespace os
