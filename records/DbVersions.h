// Data versions shared by several database element records.
#pragma once
#include <cstdint>

// m_nOption first stored (most classes).
constexpr uint32_t OPTION_VERSION = 151;
// Files below this version hold no meaningful m_nOption: it is cleared after loading.
constexpr uint32_t OPTION_CLEARED_VERSION = 153;
