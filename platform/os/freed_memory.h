#pragma once

namespace os {

// Gives the system back the memory freed in the process's heaps that the allocator would keep
// (where the C library can; otherwise nothing).
void ReturnFreedMemory();

}  // namespace os
