#pragma once
// A notice to the user: the text of a message area on the standard error,
// where the engine has no window to show it in.

namespace engine {

// messageArea: 102 characters or more; characters 3 to 102 are the text (the
// first two are not read). The second parameter is not read. Returns 1, the
// answer of a box with only an OK button.
int noticeUser(const char* messageArea, const char* unused);

}  // namespace engine
