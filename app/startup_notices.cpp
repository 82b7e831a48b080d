/*
 * Queues problem notices as toasts for the player, in two components that survive scene loads. One
 * works through a list fixed at the start and then destroys its own object; the other polls the
 * save health every Update and stays. Both show text through Ads::instance and wait while it is
 * null.
 */
#include "app/startup_notices.h"

#include <array>

#include "data/constant.h"
#include "record/user_record.h"
#include "services/ads.h"

namespace tilemoor {

void StartupNotices::SoundTried(bool opened) {
    // Goes in front of messages already queued, which awaitingSound has held back until now.
    if (!opened) pending.insert(pending.begin(), NoSoundNotice());
    awaitingSound = false;
}

void StartupNotices::Update() {
    if (awaitingSound) return;
    if (pending.empty()) {
        world().Destroy(gameObject());
        return;
    }
    // nextAt_ starts at 0, so the first toast waits only for Ads; later ones also wait out
    // kToastSeconds.
    if (Ads::instance == nullptr || world().time() < nextAt_) return;
    Ads::instance->ShowMsg(pending.front());
    pending.erase(pending.begin());
    nextAt_ = world().time() + Ads::kToastSeconds;
    if (pending.empty()) world().Destroy(gameObject());
}

StartupNotices* AddStartupNotices(engine::World& world, std::vector<std::string> messages,
                                  bool awaitSound) {
    // An awaited sound device needs the object even with no messages, since SoundTried may still
    // add one. The returned pointer is good only until Update destroys the holder.
    if (messages.empty() && !awaitSound) return nullptr;
    engine::GameObject& holder = world.Create("StartupNotices");
    world.DontDestroyOnLoad(holder);
    auto& notices = holder.AddComponent<StartupNotices>();
    notices.pending = std::move(messages);
    notices.awaitingSound = awaitSound;
    return &notices;
}

namespace {

// Row `row` of a notice table in the player's language (0 is Hindi).
template <size_t N>
const std::string& InPlayersLanguage(const std::array<std::string, N>& english,
                                     const std::array<std::string, N>& hindi, size_t row) {
    return UserRecord::GetLang() != 0 ? english[row] : hindi[row];
}

}  // namespace

std::string NoSoundNotice() {
    return InPlayersLanguage(Constant::START_NOTICE_ENGLISH, Constant::START_NOTICE_HINDI, 0);
}

std::string RecordDamagedNotice() {
    return InPlayersLanguage(Constant::START_NOTICE_ENGLISH, Constant::START_NOTICE_HINDI, 1);
}

std::string SaveProblemNotice(engine::SaveProblem problem) {
    // Any other problem takes row 2, even None, so callers rule out None first.
    size_t row = problem == engine::SaveProblem::NoSpace    ? 0
                 : problem == engine::SaveProblem::ReadOnly ? 1
                                                            : 2;
    return InPlayersLanguage(Constant::SAVE_PROBLEM_ENGLISH, Constant::SAVE_PROBLEM_HINDI, row);
}

std::vector<std::string> StartupMessages(engine::SaveProblem saving, bool recordDamaged) {
    std::vector<std::string> messages;
    if (saving != engine::SaveProblem::None) messages.push_back(SaveProblemNotice(saving));
    if (recordDamaged) messages.push_back(RecordDamagedNotice());
    return messages;
}

void SavingNotices::Update() {
    const engine::SaveHealth health = engine::Prefs::Health();
    if (health.problem == engine::SaveProblem::None) {
        told_ = false;
        return;
    }
    // Told at 100 s with 3 failed commits, it is due again from 160 s once the count is 4; while
    // it stays 3, nothing repeats.
    const bool due = !told_ || (health.failedCommits > failuresAtTold_ &&
                                world().time() - toldAt_ >= kRepeatSeconds);
    // Without Ads, told_ stays as it was, so the notice is tried again on the next Update.
    if (!due || Ads::instance == nullptr) return;
    Ads::instance->ShowMsg(SaveProblemNotice(health.problem));
    told_ = true;
    toldAt_ = world().time();
    failuresAtTold_ = health.failedCommits;
}

SavingNotices& AddSavingNotices(engine::World& world) {
    engine::GameObject& holder = world.Create("SavingNotices");
    world.DontDestroyOnLoad(holder);
    return holder.AddComponent<SavingNotices>();
}

}  // namespace tilemoor
