#pragma once
// Municipality decode: a register code, a national code or a name, with or
// without a province, looked up in the register and answered with a result
// code instead of a message.

namespace engine {

// reference (35): in the code or name (its first 25 characters are read); out
// the municipality's name. secondName (25) out; province (2) in and out;
// nationalCode (4) out. resultCode (5): blank or "E0214", "E0215", "E0216",
// "E0217", "E0218", "E0227". errorFlag (1): '1' when the register cannot be
// opened, read or closed, or lacks the code or name. folderArea: its first 256
// characters are the work folder. Returns 0.
int decodeMunicipality(char (&reference)[35], char (&secondName)[25], char (&province)[2],
                       char (&nationalCode)[4], char (&resultCode)[5], char (&errorFlag)[1],
                       const char* folderArea);

}  // namespace engine
