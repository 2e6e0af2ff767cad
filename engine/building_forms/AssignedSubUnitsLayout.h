#pragma once
// Static texts and rules of the sub-unit list and of its technician block.
// Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/PageTextItem.h"
#include "engine/core/records/SubUnitList.h"

namespace engine::sublist {

// The texts' y counts down from the block's line position.

// Group row, at the block's line position.
inline constexpr std::array<PageTextItem, 6> kGroupLabels{{
    {" Comune", 50, 0},
    {" Sezione", 900, 0},
    {" Foglio", 1100, 0},
    {" Particella", 1300, 0},
    {" Tipo mappale", 1550, 0},
    {" del:", 1850, 0},
}};

// Column row, 100 below.
inline constexpr std::array<PageTextItem, 7> kColumnLabels{{
    {" Sub.", 55, 100},
    {" UBICAZIONE via/piazza", 130, 100},
    {" n\xB0 civ", 975, 100},
    {" Piani", 1150, 100},
    {" Scala", 1310, 100},
    {" Int.", 1405, 100},
    {" DESCRIZIONE", 1700, 100},
}};

// Technician labels, below the block's text line (absolute y on the blank form).
inline constexpr std::array<PageTextItem, 5> kTechnicianLabels{{
    {" IL TECNICO", 50, 100},
    {" Protocollo", 50, 20},
    {" data", 1460, 20},
    {"Codice Fiscale:", 60, 180},
    {" firma e timbro", 1650, 180},
}};

inline constexpr BoxSpec kPageTopRule{1, 50, 2490, 2050, 2490};

// y1 and y2 subtracted from the line position plus 90.
inline constexpr std::array<BoxSpec, 4> kGroupSeparators{{
    {0, 850, 100, 850, 0},
    {0, 1050, 100, 1050, 0},
    {0, 1250, 100, 1250, 0},
    {0, 1485, 100, 1485, 0},
}};

// y1 and y2 subtracted from the line position.
inline constexpr std::array<BoxSpec, 6> kColumnSeparators{{
    {0, 120, 60, 120, 10},
    {0, 965, 60, 965, 10},
    {0, 1080, 60, 1080, 10},
    {0, 1305, 60, 1305, 10},
    {0, 1390, 60, 1390, 10},
    {0, 1485, 60, 1485, 10},
}};

// y1 and y2 subtracted from the block's base line.
inline constexpr std::array<BoxSpec, 4> kTechnicianRules{{
    {1, 50, 250, 2050, 0},
    {0, 250, 70, 500, 70},
    {0, 1570, 70, 2000, 70},
    {0, 1570, 200, 2000, 200},
}};

struct ProfessionalTitle {
  std::string_view code;
  std::string_view shortTitle;        // 8
  std::string_view provinceRegister;  // 56; empty for a public employee
  std::string_view districtRegister;  // 56, office code "CR"
  std::string_view profession;        // of the public-employee sentence
};

inline constexpr std::array<ProfessionalTitle, 12> kProfessionalTitles{{
    {"01", "Arch.", "ALBO DEGLI ARCHITETTI DELLA PROVINCIA DI", "ALBO DEGLI ARCHITETTI DEL CIRCONDARIO DI",
     ""},
    {"02", "Ing.", "ALBO DEGLI INGEGNERI DELLA PROVINCIA DI", "ALBO DEGLI INGEGNERI DEL CIRCONDARIO DI", ""},
    {"03", "Geom.", "ALBO DEI GEOMETRI DELLA PROVINCIA DI", "ALBO DEI GEOMETRI DEL CIRCONDARIO DI", ""},
    {"04", "Per. Ed.", "ALBO DEI PERITI EDILI DELLA PROVINCIA DI", "ALBO DEI PERITI EDILI DEL CIRCONDARIO DI",
     ""},
    {"05", "Dott.", "ALBO DEI DOTTORI AGRONOMI E FORESTALI DELLA PROVINCIA DI",
     "ALBO DEI DOTTORI AGRONOMI E FORESTALI DEL CIRCONDARIO DI", ""},
    {"06", "Per. Agr", "ALBO DEI PERITI AGRARI DELLA PROVINCIA DI",
     "ALBO DEI PERITI AGRARI DEL CIRCONDARIO DI", ""},
    {"07", "Arch.", "", "", "ARCHITETTO"},
    {"08", "Ing.", "", "", "INGEGNERE"},
    {"09", "Geom.", "", "", "GEOMETRA"},
    {"10", "Per. Ed.", "", "", "PERITO EDILE"},
    {"11", "Dott.", "", "", "DOTTORE AGRONOMO O FORESTALE"},
    {"12", "Per. Agr", "", "", "PERITO AGRARIO"},
}};

// Layout constants the list and its page count share.
inline constexpr std::int32_t kPageTop = 2450;
inline constexpr std::int32_t kFirstLineUnderTop = 2300;
inline constexpr std::int32_t kPageFull = 300;
inline constexpr std::int32_t kNewGroupMinimum = 600;
inline constexpr std::int32_t kInnerBlock = 150;
inline constexpr std::int32_t kLineHeight = 50;
inline constexpr std::int32_t kEndMargin = 10;
inline constexpr std::int32_t kTechnicianRoom = 200;
inline constexpr int kDescriptionWidth = 28;
inline constexpr int kRecordLength = static_cast<int>(records::subunitlist::kLength);

}  // namespace engine::sublist
