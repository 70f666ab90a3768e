#pragma once
// Control and menu ids of the driver's sample window (sample_app.cpp), for its tests.

namespace sample {

enum : int {
  kList = 101,
  kEdit = 102,
  kAskButton = 103,
  kOptionCheck = 104,
  kStatus = 105,
  kManualRadio = 106,
  kAutoRadio = 107,
  kInputButton = 108,
  kDisabledButton = 109,
  kProgress = 110,
  kMenuExit = 201,
  kMenuOption = 202,
  kMenuDeep = 203,
};

}  // namespace sample
