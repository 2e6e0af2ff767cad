#pragma once
// The list of assigned sub-units ("ELENCO DEI SUBALTERNI ASSEGNATI") from
// OUT/EP<kind><code>.DAT, closed by the technician's block.

namespace engine {

// Parameters, all by address: the eight fields of PrintJobArea one by one
// (folder 256, screen-set prefix 3, kind 1, code 3, reserved 1, message 170,
// status 4, screen error 4), then those of PageHeading (municipality 25,
// province 25, page number int32, page total int32, section 25, kind 1, title
// digit 1, check code 9, fiscal code 16, mode 2, page-open flag 1), then the
// technician's name 44 (rewritten with the joined name), qualification 2,
// register number 5 and register province 2.
// Status "0002" for an empty list file, "0001" on failure. Returns the result
// of the last core module called.
int printAssignedSubUnits(char* folder, char* screenSetPrefix, char* kind, char* code, char* reserved,
                          char* message, char* status, char* screenError, char* municipality, char* province,
                          char* pageNumber, char* pageTotal, char* section, char* headingKind,
                          char* titleDigit, char* checkCode, char* fiscalCode, char* mode, char* pageOpen,
                          char* technicianName, char* qualification, char* registerNumber,
                          char* registerProvince);

}  // namespace engine
