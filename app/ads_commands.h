#pragma once
// The automation commands of the rewarded-video network: how the next loads answer
// (`ads load ok|fail after S`), the network's reward and close reports (`ads reward`,
// `ads close`), and two checks: `expect ads loads N` (loads asked of the network since the start)
// and `expect logcount "TEXT" N` (log lines containing TEXT since the start).

#include "app/script_runner.h"
#include "platform/ads/scripted_ad_network.h"

namespace tilemoor {

void AddAdsCommands(ScriptRunner& runner, ads::ScriptedAdNetwork& network);

}  // namespace tilemoor
