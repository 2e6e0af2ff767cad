/*
 * Holds the fixed texts and positions of the metric pages: the unit header, the room-type legend
 * printed at the foot of every page, the frame and entry grid of the blank page, and the x
 * positions of the three rooms of a row. The y values are the positions for offset 0, and the
 * printer subtracts its running offset.
 */
#pragma once
// Static texts of the metric-data pages. Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/PageTextItem.h"

namespace engine::metric {

// The unit header: items 1-16 on every unit, 17-18 only on the blank page.
inline constexpr std::array<PageTextItem, 18> kUnitHeader{{
    {"Unita' immobiliare n.", 105, 2500},
    {"Tipologia", 110, 2400},
    {"Altezza", 570, 2400},
    {"Ambiente", 110, 2350},
    {"Superficie", 360, 2350},
    {"< 150 cm", 560, 2350},
    {"Tipologia", 760, 2400},
    {"Altezza", 1220, 2400},
    {"Ambiente", 760, 2350},
    {"Superficie", 1010, 2350},
    {"< 150 cm", 1210, 2350},
    {"Tipologia", 1410, 2400},
    {"Altezza", 1870, 2400},
    {"Ambiente", 1410, 2350},
    {"Superficie", 1610, 2350},
    {"< 150 cm", 1860, 2350},
    {"Spessore dei muri:   __ tutti inferiori a 50 cm", 650, 2500},
    {"             __ almeno uno superiore a 50 cm", 800, 2450},
}};
// Items 17 and 18 are the wall-thickness choices, so unit headers drawn on data pages leave them
// out.
inline constexpr std::size_t kUnitHeaderPrinted = 16;

// Printed at y 550 to 200 on every page, below the lowest rows.
inline constexpr std::array<PageTextItem, 8> kLegend{{
    {"LEGENDA - Decodifica Tipologie di Ambiente previsti:", 105, 550},
    {"A - Vani aventi funzione principale / accessori a diretto servizio dei principali. Per le "
     "categorie C/1 e C/6 i vani aventi",
     105, 500},
    {"funzione principale saranno indicati con A1, i vani accessori a diretto servizio con A2", 150, 450},
    {"B - Vani accessori a indiretto servizio della tipologia A qualora comunicanti", 105, 400},
    {"C - Vani accessori a indiretto servizio della tipologia A qualora non comunicanti", 105, 350},
    {"D - Balconi, terrazzi e simili comunicanti con i vani della tipologia A", 105, 300},
    {"E - Balconi, terrazzi e simili non comunicanti con i vani della tipologia A", 105, 250},
    {"F - Aree scoperte o assimilabili", 105, 200},
}};

// The frame uses the same 100 to 2000 width as the unit boxes and ends at 590, above the legend.
inline constexpr BoxSpec kBlankPageFrame{1, 100, 2540, 2000, 590};

// Entry fields of the blank page: 33 rows from y 2250 down by 50.
inline constexpr std::array<std::int32_t, 9> kBlankFieldColumns{120,  370,  570,  770, 1020,
                                                                1220, 1420, 1620, 1870};
// The 33rd row is at 2250 - 32 * 50 = 650, inside the frame's bottom edge at 590.
inline constexpr int kBlankRows = 33;

// A room's columns: type, surface, height note.
struct RoomColumn {
  std::int32_t type, surface, note;
};
// Each room column is 650 to the right of the previous one; its type, surface and note x values
// sit under the header items of that column.
inline constexpr std::array<RoomColumn, 3> kRoomColumns{
    {{150, 400, 600}, {800, 1050, 1250}, {1450, 1650, 1900}}};

}  // namespace engine::metric
