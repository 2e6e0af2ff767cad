/*
 * Maps a right code of the .TIT files to its text by a linear scan of a fixed table of code and
 * text pairs. Each code is compared exactly as given. A code found nowhere in the table, the empty
 * one included, gets the text of an absent title.
 */
#include "desk/core/rural/RuralRightCodes.h"

namespace pelorin {

namespace {

// One entry of the table. Both members point to string literals, so the whole table is a constant
// array with nothing built at run time.
struct RightCode {
  const char* code;
  const char* text;  // UTF-8
};

// In the order the agency lists them; the first match wins.
constexpr RightCode kRightCodes[] = {
    {"10", "Proprietà"},
    {"1s", "Proprietà superficiaria"},
    {"1t", "Proprietà per l`area"},
    {"20", "Nuda proprietà"},
    {"2s", "Nuda proprietà superficiaria"},
    {"30", "Abitazione"},
    {"42", "Usufruttuario generale di dominio diretto"},
    {"43", "Usufruttuario parziale di dominio diretto"},
    {"50", "Cousufruttuario per"},
    {"52", "Usuario perpetuo"},
    {"53", "Usuario a tempo determinato"},
    {"60", "Cousufruttuario di livello"},
    {"61", "Cousufruttuario generale di livello"},
    {"62", "Usufruttuario di livello di"},
    {"64", "Comproprietario per parte di"},
    {"70", "Usufruttuario di colonia per"},
    {"71", "Usufruttuario di dominio diretto per"},
    {"72", "Cousufruttuario generale con diritto di accrescimento"},
    {"16", "Utilista della superficie"},
    {"17", "Utilista della superficie per"},
    {"35", "Beneficiario"},
    {"65", "Beneficiario per"},
    {"54", "Beneficiario di dominio diretto"},
    {"46", "Possessore"},
    {"47", "Possessore per"},
    {"48", "Compossessore"},
    {"49", "Compossessore per"},
    {"55", "Contestatario"},
    {"56", "Contestatario per"},
    {"57", "Contestatario per usufrutto"},
    {"99", "Presenza di titolo non codificato"},
    {"990", "Presenza di titolo non codificato"},
};

}  // namespace

// Scans the table from its first entry and returns at the first equal code, decoded from UTF-8.
// "99" and "990" give the same text. Example: "1s" matches the second entry, while "1S" matches
// nothing because case is kept.
QString rightDescription(const QString& code) {
  for (const RightCode& r : kRightCodes)
    if (code == QLatin1String(r.code)) return QString::fromUtf8(r.text);
  // Reached for an empty, unknown or differently cased code.
  return QStringLiteral("Assenza di titolo");
}

}  // namespace pelorin
