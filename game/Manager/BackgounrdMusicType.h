#pragma once
#include <string_view>

namespace Quarn::Manager {

// The level's background track, by mood.
enum class BackgounrdMusicType {
    萧瑟荒野 = 0,
    加密环境 = 1,
    危险慢临 = 2,
    危险环绕 = 3,
    残酷危险 = 4,
    危险禁区 = 5,
    大麻烦 = 6,
    谜云重重 = 7,
    孤独寂寞 = 8,
    悲伤的回忆 = 9,
    忧郁的环境 = 10,
    八音盒独白 = 11,
    孩子们的游戏 = 12,
    欢快的地方 = 13,
    乐观之城 = 14,
    愉快的日常 = 15,
    玩耍的时间 = 16,
};

// The variation of the background music group that plays a track; empty for a value outside the table.
std::string_view BackgroundVariation(BackgounrdMusicType type);

} // namespace Quarn::Manager
