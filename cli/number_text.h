// Numbers as brindle writes them for a person.
#pragma once

#include <cstdint>
#include <string>

// 67108863 as 67,108,863.
std::string Grouped(uint64_t value);
