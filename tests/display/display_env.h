// The display these tests run on: headless, small, 16 bits per pixel, with
// snapshots and the stored setting in folders of their own.
#pragma once
#include <string>

const std::string& SnapshotDir();   // W32_SNAPSHOT_DIR of this process
const std::string& ScratchDir();    // a fresh folder for a test's files

constexpr int kScreenWidth = 64, kScreenHeight = 40, kScreenBits = 16;
