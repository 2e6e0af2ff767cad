#pragma once
// Numbers of the records edited for print by a picture, as the 2NB forms give
// them: Z a digit shown as a blank while it and every digit to its left are
// zero, 9 a digit always shown, '.' a thousands separator (a blank while every
// digit to its left is zero), ',' the decimal comma (always shown).

#include <string>
#include <string_view>

namespace engine::forms {

// `digits` holds one character per Z or 9 of `picture`, in order; each counts
// as the digit of its low four bits (a blank is 0).
std::string editPicture(std::string_view digits, std::string_view picture);

// The picture of as many Z as the field is wide when every byte is a digit;
// otherwise the field as it stands.
std::string cadastralCode(std::string_view field);

}  // namespace engine::forms
