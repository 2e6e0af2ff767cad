#pragma once
// Municipality lookup: from a register code to the municipality's name, second
// name, province, national code and the name of its province's chief town.

namespace engine {

struct PrintJobArea;

// codeName: in the register code (letter, digit, 3 free characters, then
// blanks); out the name. errorFlag '0' or '1'; only the area's folder is read.
// Returns 0.
int lookUpMunicipality(char (&codeName)[25], char (&secondName)[25], char (&province)[2],
                       char (&nationalCode)[4], char (&chiefTown)[25], char (&errorFlag)[1],
                       const PrintJobArea& area);

}  // namespace engine
