// A second process for the preference store tests.
//   pref_probe read DB_FILE KEY    prints the committed value of KEY ("missing" when absent),
//                                  read with plain SQLite, independent of the store's own code;
//   pref_probe write DATA_DIR N    stores "K<i>" = i * 7 - 3 for i < N through SqlitePrefStore,
//                                  printing i after each SetInt returns, then waits to be killed.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/sqlite_pref_store.h"

namespace {

int Read(const char* file, const char* key) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        return 3;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        return 3;
    }
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        std::printf("%lld\n", static_cast<long long>(sqlite3_column_int64(stmt, 0)));
    } else if (rc == SQLITE_DONE) {
        std::printf("missing\n");
    } else {
        std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
        return 3;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}

int Write(const char* dataDir, int count) {
    auto store = os::SqlitePrefStore::Open(dataDir);
    if (!store->Persistent()) return 3;
    for (int i = 0; i < count; ++i) {
        store->SetInt("K" + std::to_string(i), i * 7 - 3);
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "read" && argc == 4) return Read(argv[2], argv[3]);
    if (mode == "write" && argc == 4) return Write(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: pref_probe read DB_FILE KEY | write DATA_DIR N\n");
    return 2;
}
