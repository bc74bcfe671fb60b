// A sample stage of block characters: a platform that ferries the hero back and forth, a pusher
// that shoves toward a wall, an item that can be taken again after stepping off it, and beyond the
// wall a platform that stands still and one that goes up and down.
#pragma once

class cStageData;

namespace res {

constexpr const char* SAMPLE_RIDE_STAGE_FILE = "data\\lvd7\\ride.lvd7_1010";

// Where things stand (cells, column and row of the stage).
constexpr int RIDE_STAGE_WIDTH = 44;
constexpr int RIDE_STAGE_HEIGHT = 15;
constexpr int RIDE_GROUND_ROW = RIDE_STAGE_HEIGHT - 1;
constexpr int RIDE_HERO_X = 2;
// The platform starts here and goes right, then left, at one dot a frame for three seconds each way.
constexpr int RIDE_PLATFORM_X = 6;
constexpr int RIDE_PLATFORM_ROW = 11;
constexpr int RIDE_PLATFORM_TENTHS = 30;
// The pusher moves toward the wall column and back. The wall is low enough for a short hop to
// clear it from between the two.
constexpr int RIDE_PUSHER_X = 20;
constexpr int RIDE_WALL_X = 25;
constexpr int RIDE_WALL_HEIGHT = 2;
// The item taken again after stepping off.
constexpr int RIDE_ITEM_X = 17;
// Its sound, a database sound number.
constexpr int RIDE_ITEM_SOUND = 1;
// The platform that stands still.
constexpr int RIDE_STILL_X = 30;
constexpr int RIDE_STILL_ROW = 11;
// The platform that goes up from here for a second and a half, then down as long, over and over.
constexpr int RIDE_LIFT_X = 37;
constexpr int RIDE_LIFT_ROW = 12;
constexpr int RIDE_LIFT_TENTHS = 15;

void MakeSampleRideStage(cStageData& stage);

}  // namespace res
