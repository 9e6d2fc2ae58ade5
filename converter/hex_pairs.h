// Hex digit pairs decoded into bytes, sixteen or eight digits at a time where
// they are all digits: the data of every record passes through here.
#pragma once

#include <cstddef>

// Decodes digit pairs from digits into bytes, at most pairs of them, up to
// the first pair that holds a character that is no hex digit (of either
// case); gives the number of bytes written and adds each to sum.
std::size_t decode_hex_pairs(const char *digits, std::size_t pairs, unsigned char *bytes,
                             unsigned &sum);

// The value of the hex digit c, or a value above 0x0F for any other character.
unsigned hex_nibble(char c);
