// Data versions shared by several database element records.
#pragma once
#include <cstdint>

// The effects' later parameters take their defaults from the parameter tables up to this version.
constexpr uint32_t PARAM_DEFAULTS_VERSION = 510;
// The target slot of movements, shots and flows first stored.
constexpr uint32_t TARGET_SLOT_VERSION = 767;
// m_nOption first stored (most classes).
constexpr uint32_t OPTION_VERSION = 151;
// Files below this version hold no meaningful m_nOption: it is cleared after loading.
constexpr uint32_t OPTION_CLEARED_VERSION = 153;
