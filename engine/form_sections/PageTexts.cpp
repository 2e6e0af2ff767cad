/*
 * Holds every fixed label and heading of the pages as tables of text with x and y positions. Each
 * table is returned as a span over a static array, so a section prints a whole table with one
 * call. The holder labels share one array that three accessors cut into person, company and
 * second-line groups by fixed offsets. regimePhrase maps a regime byte to the 25-byte phrase that
 * the holders' title line places in its middle part.
 */
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {
namespace {

constexpr PageTextItem kHoldersStrip[] = {
    {" Quadro I | ", 105, 2110},
    {"Ditta da intestare:", 300, 2110},
};

// Order matters: the accessors cut this array as 0-6 person, 7-10 company and 11-16 second line,
// so adding or moving a label shifts the other groups. The company labels stand at the same x
// positions (1350, 1740, 1810) where identityLine prints a company's values.
constexpr PageTextItem kHolderLabels[] = {
    // natural person
    {"Cognome", 105, 2110},
    {"Nome", 545, 2110},
    {"Comune di nascita", 980, 2110},
    {"Prov.", 1360, 2110},
    {"Data di nasc.", 1430, 2110},
    {"Sesso", 1600, 2110},
    {"Codice Fiscale", 1750, 2110},
    // legal person
    {"Denominazione", 105, 2110},
    {"Sede legale", 1350, 2110},
    {"Prov.", 1740, 2110},
    {"Codice Fiscale", 1810, 2110},
    // second line
    {"N.", 125, 2010},
    {"|titolo", 170, 2010},
    {"| reg.", 240, 2010},
    {"| rif.", 305, 2010},
    {"| Titolo e Natura del possesso o godimento", 370, 2010},
    {"|     Quota", 1800, 2010},
};

// These are two heading rows, the quadro strip at 2110 and the group headings at 2060, placed
// above the column headings at 2010.
constexpr PageTextItem kUnitsHeading[] = {
    {" Quadro U | ", 105, 2110},
    {"Unita' Immobiliari", 300, 2110},
    {"  Riferimenti Catastali", 140, 2060},
    {"Utilita' Comuni Censibili", 790, 2060},
    {"Dati di Classamento Proposti", 1220, 2060},
};

// The second heading is written as two adjacent literals; it prints as one text.
constexpr PageTextItem kUnitsColumnHeadings[] = {
    {" N.", 105, 2010},
    {"Part. sp"
     "ec.",
     160, 2010},
    {"Oper.", 310, 2010},
    {"Sez.", 400, 2010},
    {"Foglio", 470, 2010},
    {"Particella", 580, 2010},
    {"Sub.", 700, 2010},
    {"Op.", 790, 2010},
    {"Sez.", 850, 2010},
    {"Foglio", 920, 2010},
    {"Particella", 1030, 2010},
    {"Sub.", 1150, 2010},
    {"Z.C.", 1220, 2010},
    {"Cat.", 1300, 2010},
    {"Cl.", 1380, 2010},
    {" Cons.", 1420, 2010},
    {"Superf. cat.", 1500, 2010},
    {"Rendita \x80", 1680, 2010},
    {" 1N/2N", 1800, 2010},
    {" Plan.", 1900, 2010},
};

constexpr PageTextItem kUnitAddressHeadings[] = {
    {"Indirizzo", 160, 2060}, {"Piano", 1300, 2060}, {"Scala", 1500, 2060},
    {"Interno", 1600, 2060},  {"Lotto", 1750, 2060}, {"Edificio", 1900, 2060},
};

// The three Quadro D titles share the " Quadro D | " tag at x 105, with their own text at 300, so
// they line up across sections.
constexpr PageTextItem kCommonPartsTitle[] = {
    {" Quadro D | ", 105, 1980},
    {"Beni Comuni non Censibili", 300, 1980},
};

constexpr PageTextItem kCommonPartsColumnHeadings[] = {
    {" Sez.", 105, 1960}, {"Foglio", 205, 1960}, {"Particella", 305, 1960},
    {"Sub.", 455, 1960},  {"Piano", 555, 1960},
};

constexpr PageTextItem kNotesTitle[] = {
    {" Quadro D | ", 105, 1980},
    {"Note Relative al Documento e Relazione Tecnica", 300, 1980},
};

constexpr PageTextItem kDeedTitlesTitle[] = {
    {" Quadro D | ", 105, 1980},
    {"Estremi dei Titoli giustificativi dell'intestazione al catasto", 300, 1980},
};

// There are two heading rows, 2010 and 1960. The columns stand close to the x positions where
// printDeedRow puts its values: kind 245, effective date 625, repertory 755, notary 870, seat
// 1175, volume 1695, registration date 1865.
constexpr PageTextItem kDeedTitleColumnHeadings[] = {
    {" N.UIU", 105, 2010},
    {"Causale", 245, 2010},
    {"Efficace", 620, 2010},
    {"dal:", 620, 1960},
    {"Rep. o", 750, 2010},
    {"Rogante o", 870, 2010},
    {"Sede del Rogante o ", 1175, 2010},
    {"Volume", 1700, 2010},
    {"Data di", 1855, 2010},
    {" da:         a:", 105, 1960},
    {"N. Reg.", 750, 1960},
    {"de cuius:", 870, 1960},
    {"Ufficio del Registro:", 1175, 1960},
    {"registrazione", 1830, 1960},
};

// The underscore runs are signature lines. Rows mostly step down by 50 from 2060, with one gap of
// 100 before the fiscal-code label.
constexpr PageTextItem kSignatureBlock[] = {
    {"Il Dichiarante:", 160, 2060},
    {"Residente in ", 160, 2010},
    {"_______________________", 1500, 1960},
    {"(firma)", 1630, 1910},
    {"Il Tecnico:", 160, 1860},
    {"Codice Fiscale:", 160, 1760},
    {"_______________________", 1500, 1710},
    {"(timbro e firma)", 1580, 1660},
};

// Long declarations are written as adjacent literals, and each prints as one text at its position.
constexpr PageTextItem kTechnicianDeclarations[] = {
    {"- Dichiaro di non essere nella condizione di sospensione o revoca "
     "dell'esercizio della professione.",
     160, 2060},
    {"- Dichiaro di effettuare la presentazione del presente atto su incarico di: ", 160, 2020},
    {"  quale soggetto obbligato, residente in ", 160, 1920},
    {"- Dichiaro che il presente modello unico informatico di aggiornamento degli "
     "atti catastali \xE8 conforme ai documenti cartacei in originale",
     160, 1870},
    {"  sottoscritti da me medesimo e dal soggetto obbligato.", 160, 1840},
    {"Il Tecnico:", 160, 1780},
    {"Codice Fiscale:", 160, 1680},
};

// Three columns at x 160, 805 and 1500 each get a caption row, a second caption, two underscore
// lines and a clerk label, so the rows line up across the box.
constexpr PageTextItem kOfficeBox[] = {
    {" Riservato all'Ufficio", 160, 2060},
    {"Data __________", 805, 2060},
    {"Protocollo ______________", 1500, 2060},
    {" Verifica eseguita in data", 160, 2010},
    {"Eseguita la registrazione", 805, 2010},
    {"Notifica eseguita in data", 1500, 2010},
    {" ___________________________", 160, 1960},
    {"___________________________", 805, 1960},
    {"___________________________", 1500, 1960},
    {" ___________________________", 160, 1910},
    {"___________________________", 805, 1910},
    {"___________________________", 1500, 1910},
    {" l'incaricato", 260, 1860},
    {"l'incaricato", 905, 1860},
    {"l'incaricato", 1600, 1860},
};

}  // namespace

// Each accessor returns a view over a static array, valid for the whole run.
PageTextTable holdersStrip() { return kHoldersStrip; }
PageTextTable holderPersonLabels() { return PageTextTable(kHolderLabels).subspan(0, 7); }
PageTextTable holderCompanyLabels() { return PageTextTable(kHolderLabels).subspan(7, 4); }
// subspan(11, 6) ends at the array's last element, so any change to the label count must keep
// these offsets in step.
PageTextTable holderSecondLineLabels() { return PageTextTable(kHolderLabels).subspan(11, 6); }
PageTextTable unitsHeading() { return kUnitsHeading; }
PageTextTable unitsColumnHeadings() { return kUnitsColumnHeadings; }
PageTextTable unitAddressHeadings() { return kUnitAddressHeadings; }
PageTextTable commonPartsTitle() { return kCommonPartsTitle; }
PageTextTable commonPartsColumnHeadings() { return kCommonPartsColumnHeadings; }
PageTextTable notesTitle() { return kNotesTitle; }
PageTextTable deedTitlesTitle() { return kDeedTitlesTitle; }
PageTextTable deedTitleColumnHeadings() { return kDeedTitleColumnHeadings; }
PageTextTable signatureBlock() { return kSignatureBlock; }
PageTextTable technicianDeclarations() { return kTechnicianDeclarations; }
PageTextTable officeBox() { return kOfficeBox; }

// The asserts hold each phrase at 25 bytes, the slot that secondLine keeps before the referred
// holder's name. The first phrase is two adjacent literals that together make 25.
static_assert(std::string_view(" bene personale "
                               "         ")
                  .size() == 25);
static_assert(std::string_view(" in separazione di beni  ").size() == 25);
static_assert(std::string_view(" in comunione legale con ").size() == 25);

// Any byte other than C, S or P gives an empty view, which the caller pads to 25 blanks.
std::string_view regimePhrase(char regime) {
  switch (regime) {
    case 'C': return " in comunione legale con ";
    case 'S': return " in separazione di beni  ";
    case 'P':
      return " bene personale "
             "         ";
    default: return {};
  }
}

}  // namespace engine::sections
