#pragma once
// Stored integer preferences: a persistent map from text key to 32-bit integer. A missing key
// reads 0. The game reaches the installed store through the static `Prefs` front; the desktop
// store keeps a memory copy for reads and commits every write to disk before SetInt returns.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual int32_t GetInt(const std::string& key) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
};

// A store that lives only in memory: for tests and for a data folder that cannot be opened.
class MemoryPrefStore final : public PrefStore {
public:
    int32_t GetInt(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;
    void SetInt(const std::string& key, int32_t value) override;

private:
    std::map<std::string, int32_t, std::less<>> values_;
};

class Prefs {
public:
    static int32_t GetInt(const std::string& key);
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int32_t value);

    // Installs the store that the static front uses; the caller keeps it alive. With none
    // installed, a process-wide memory store answers.
    static void Install(PrefStore* store);
    static PrefStore& Store();
};

}  // namespace engine
