/*
 * Writes a fixed text form for the metric data of a property unit to STAM_V.DOC in the working
 * directory. The form has a title box, a box of unit data, a two-half table of room type, surface
 * and heights with 17 dotted rows, and a legend of the room types. formLines builds each line as a
 * 133-byte record from texts placed by column, and writeBlankMetricForm writes them out, each
 * followed by a newline.
 */
#include "engine/building_forms/BlankMetricForm.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Width of each record; every non-empty line is padded or cut to it.
constexpr std::size_t kRecord = 133;

// A record of blanks with each text placed from its column (counted from 1).
std::string record(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string r(kRecord, ' ');
  // replace writes each text over the blanks from its column. A text running past the end
  // lengthens the string, and the resize cuts it back to 133.
  for (const auto& [column, text] : parts) r.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  r.resize(kRecord, ' ');
  return r;
}

// A plus, 125 dashes and a plus fill columns 2 to 128, where the side bars of the boxed lines sit.
std::string border() { return record({{2, "+" + std::string(125, '-') + "+"}}); }
// Bars at columns 2, 66 and 128 split the table into two halves, each with its own copy of the
// four columns.
std::string divider() { return record({{2, "|"}, {66, "|"}, {128, "|"}}); }

// The form's records in order; an empty string is an empty line.
std::vector<std::string> formLines() {
  std::vector<std::string> l;
  l.push_back(border());
  l.push_back(record({{2, "|"}, {4, "KALVERO"}, {57, "ACQUISIZIONE DATI METRICI"}, {128, "|"}}));
  l.push_back(record(
      {{2, "|"}, {4, "BRASCOLE"}, {53, "CALCOLO DELLE SUPERFICI CATASTALI"}, {119, "Pag. ..."}, {128, "|"}}));
  l.push_back(border());
  // An empty entry is written as a bare newline, not as 133 blanks.
  l.push_back("");
  l.push_back(border());
  l.push_back(record({{2, "|"},
                      {4, "Unita' Immobiliare N. ..."},
                      {43, "Spessore dei muri : .. tutti inferiori a 50 cm."},
                      {128, "|"}}));
  l.push_back(record({{2, "|"}, {63, ".. almeno uno superiore a 50 cm."}, {128, "|"}}));
  l.push_back(border());
  l.push_back(record({{2, "|"},
                      {7, "Tipologia"},
                      {38, "Altezza"},
                      {55, "Altezza"},
                      {66, "|"},
                      {71, "Tipologia"},
                      {102, "Altezza"},
                      {119, "Altezza"},
                      {128, "|"}}));
  l.push_back(record({{2, "|"},
                      {7, "Ambiente"},
                      {20, "Superficie"},
                      {35, "Costante o Min."},
                      {55, "Massima"},
                      {66, "|"},
                      {71, "Ambiente"},
                      {84, "Superficie"},
                      {99, "Costante o Min."},
                      {119, "Massima"},
                      {128, "|"}}));
  l.push_back(divider());
  // Seventeen dotted rows, each followed by a divider, give 34 room entries across the two halves.
  for (int i = 0; i < 17; ++i) {
    l.push_back(record({{2, "|"},
                        {9, ".."},
                        {22, "....."},
                        {40, "...."},
                        {56, "...."},
                        {66, "|"},
                        {72, ".."},
                        {85, "....."},
                        {103, "...."},
                        {120, "...."},
                        {128, "|"}}));
    l.push_back(divider());
  }
  l.push_back(border());
  l.push_back("");
  l.push_back(record({{2, "LEGENDA - Decodifica Tipologie di Ambiente previsti :"}}));
  l.push_back("");
  l.push_back(record({{2, "\"A\""},
                      {5,
                       " - Vani (o locali) aventi funzione principale nella specifica categoria e dei vani "
                       "(o locali) accessori a diretto servizio"}}));
  l.push_back(record({{8,
                       "dei principali. Per le u.i.u. di tipo residenziale si individuano, ad esempio, "
                       "stanze, cucine, bagni, ripostigli,"}}));
  l.push_back(record({{8, "ingressi, corridoi e simili."}}));
  l.push_back(record({{8,
                       "Per le categorie C/1 e C/6 i vani aventi funzione principale saranno indicati con "
                       "\"A1\", i vani accessori a diretto"}}));
  l.push_back(record({{8, "servizio con \"A2\""}}));
  l.push_back(record({{2,
                       "\"B\" - Vani (locali) accessori a indiretto servizio di quelli identificati nella "
                       "precedente tipologia \"A\" qualora comunicanti"}}));
  l.push_back(record({{8,
                       "con gli stessi. Per le u.i.u. di tipo residenziale si individuano, ad esempio, "
                       "soffitte, cantine e simili."}}));
  l.push_back(record({{2,
                       "\"C\" - Vani (o locali) accessori a indiretto servizio di quelli identificati nella "
                       "precedente tipologia \"A\" qualora non"}}));
  l.push_back(record({{8,
                       "comunicanti con gli stessi. Per le u.i.u. di tipo residenziale si individuano, ad "
                       "esempio, soffitte, cantine e simili."}}));
  l.push_back(record({{2,
                       "\"D\" - Balconi, terrazzi e simili comunicanti con i vani o locali di cui al "
                       "precedente ambiente di tipo \"A\" anche attraverso"}}));
  l.push_back(record({{8, "scale."}}));
  l.push_back(record({{2,
                       "\"E\" - Balconi, terrazzi e simili non comunicanti con i vani o locali di cui al "
                       "precedente ambiente di tipo \"A\", pertinenze"}}));
  l.push_back(record({{8, "esclusive della u.i.u. trattata."}}));
  l.push_back(record({{2,
                       "\"F\" - Aree scoperte o comunque assimilabili, pertinenza esclusiva dell'u.i.u. "
                       "trattata."}}));
  return l;
}

}  // namespace

// result gets '0' first and '1' if the file cannot be opened or fails to close; the return value
// is 0 in every case.
int writeBlankMetricForm(char* result) {
  *result = '0';
  // Binary mode writes each newline as a single byte.
  std::FILE* f = std::fopen("STAM_V.DOC", "wb");
  if (!f) {
    *result = '1';
    return 0;
  }
  for (const std::string& line : formLines()) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  }
  if (std::fclose(f) != 0) *result = '1';
  return 0;
}

}  // namespace engine
