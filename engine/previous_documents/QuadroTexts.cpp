/*
 * Holds the fixed texts of the framed block as arrays of text items with x and y positions, one
 * heading array and one label array per quadro. Each array is handed out through a function that
 * returns it as a sections::PageTextTable. Quadro C has two label sets, G and F: the G set counts
 * holders ("Intestati"), while the F set counts units in suppression and common utilities. Every
 * heading sits at y 2500, and the label rows start at 2450 and go down in steps of 50.
 */
#include "engine/previous_documents/QuadroTexts.h"

namespace engine::previous {
namespace {

// Each heading puts the quadro letter at x 105 and its title at x 300 on the same row.
constexpr PageTextItem kAHeading[] = {
    {" Quadro A | ", 105, 2500},
    {"Dichiarazione di Fabbricato Urbano o Nuova Costruzione", 300, 2500},
};
// Labels at x 1460 form a right-hand column of protocol number, date and unit count beside the
// map-type and holder labels.
constexpr PageTextItem kALabels[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 450, 2450},
    {"Ditta ", 860, 2450},
    {"n. ", 1000, 2450},
    {"di ", 1100, 2450},
    {"Numero Protocollo", 1460, 2450},
    {" Causale: ", 105, 2400},
    {"Data Presentazione", 1460, 2400},
    {"Unita' in costituzione n.", 1460, 2350},
};

constexpr PageTextItem kBHeading[] = {
    {" Quadro B | ", 105, 2500},
    {"Denuncia di Variazione", 300, 2500},
};
// B lists its units in three rows (suppression, variation, constitution), each with an "n." at x
// 1800 for its count.
constexpr PageTextItem kBLabels[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 490, 2450},
    {"Numero Protocollo", 760, 2450},
    {"Unita'", 1460, 2450},
    {" in soppressione", 1540, 2450},
    {" n.", 1800, 2450},
    {"Data Presentazione", 760, 2400},
    {" in variazione", 1540, 2400},
    {" n.", 1800, 2400},
    {"Beni comuni non censibili n.", 760, 2350},
    {" in costituzione", 1540, 2350},
    {" n.", 1800, 2350},
    {" Causali:", 105, 2300},
};

constexpr PageTextItem kVHeading[] = {
    {" Quadro V | ", 105, 2500},
    {"Domanda di voltura", 300, 2500},
};
// V is the tallest label set, with six rows running down to y 2250 for the deed description.
constexpr PageTextItem kVLabels[] = {
    {" Causale", 105, 2450},
    {"Protocollo", 1000, 2450},
    {"Voltura n.", 1500, 2450},
    {"di", 1800, 2450},
    {" Efficacia", 105, 2400},
    {"Repertorio", 400, 2400},
    {"Data Presentazione", 1000, 2400},
    {" UIU", 1500, 2400},
    {" n.", 1800, 2400},
    {" Rogante", 105, 2350},
    {"Intestati", 1000, 2350},
    {" Sede", 105, 2300},
    {"Prov.", 800, 2300},
    {" Descrizione Atto: ", 105, 2250},
};

constexpr PageTextItem kCHeading[] = {
    {" Quadro C | ", 105, 2500},
    {"Denuncia di Unita' afferenti ad Enti Urbani (gia' iscritti o dichiarati al C.E.U.)", 300, 2500},
};
// Causali sits at 2300, so this set leaves the 2350 row empty.
constexpr PageTextItem kCLabelsG[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 490, 2450},
    {"Numero Protocollo", 760, 2450},
    {"Intestati", 1460, 2450},
    {" n.", 1800, 2450},
    {"Data Presentazione", 760, 2400},
    {"Unita' in costituzione", 1460, 2400},
    {" n.", 1800, 2400},
    {" Causali:", 105, 2300},
};
// F matches B in layout but has no variation row, and its constitution and suppression rows are
// swapped.
constexpr PageTextItem kCLabelsF[] = {
    {" Tipo Mappale n.", 105, 2450},
    {"del ", 490, 2450},
    {"Numero Protocollo", 760, 2450},
    {"Unita'", 1460, 2450},
    {" in costituzione", 1540, 2450},
    {" n.", 1800, 2450},
    {"Data Presentazione", 760, 2400},
    {" in soppressione", 1540, 2400},
    {" n.", 1800, 2400},
    {"Beni comuni non censibili n.", 760, 2350},
    {" Causali:", 105, 2300},
};

}  // namespace

// Each function returns the whole array, so a table's item count is the array's length.
sections::PageTextTable quadroAHeading() { return kAHeading; }
sections::PageTextTable quadroALabels() { return kALabels; }
sections::PageTextTable quadroBHeading() { return kBHeading; }
sections::PageTextTable quadroBLabels() { return kBLabels; }
sections::PageTextTable quadroVHeading() { return kVHeading; }
sections::PageTextTable quadroVLabels() { return kVLabels; }
sections::PageTextTable quadroCHeading() { return kCHeading; }
sections::PageTextTable quadroCLabelsG() { return kCLabelsG; }
sections::PageTextTable quadroCLabelsF() { return kCLabelsF; }

}  // namespace engine::previous
