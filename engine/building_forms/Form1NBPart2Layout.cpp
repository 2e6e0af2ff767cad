// The static content of the unit declaration form (1NB part II): page 1
// (sections A to D) and page 2 (sections E and F, signatures, the office's block).

#include "engine/building_forms/Form1NBPart2.h"

#include <string>
#include <utility>

#include "engine/building_forms/LayoutTables.h"

namespace engine::forms {

namespace {

// Windows-1252: \xB2 and \xB3 are the superscripts two and three, \xE0 an a with grave.
constexpr const char* kNine = " _________";
// kSeven and kSix are shorter blank rules of the same kind as kNine; kSeven goes in the right-hand
// C/2 column at x 1830 or 1200/1475, kSix in the left-hand C/1 column at x 540, 650 and 870.
constexpr const char* kSeven = " _______";
constexpr const char* kSix = " ______";
// The blanks on both sides keep the unit apart from the label before it and from the kSix rule
// placed after it at x 870 on the same row.
constexpr const char* kSquareMetres = " m\xB2 ";

// Page 1 has two columns, x 100 to 1040 for sections A, B and C/1 and x 1050 to 2000 for C/2 and
// D. Higher y lies higher on the page, as the titles at 2500, 2150 and 1950 show. Plain texts come
// first, then bold titles, boxes and check boxes, all added to the one table in call order.
void firstPage(LayoutTables& t) {
  t.page('1');
  t.text(110, 2450, " Sezione");
  t.text(360, 2450, " Foglio");
  t.text(570, 2450, " Particella");
  t.text(790, 2450, " Subalterno");
  // Four rows of blank fields under the four headings, at y 2400, 2350, 2300 and 2250; the loop
  // ends once y drops below 2250.
  for (int y = 2400; y >= 2250; y -= 50)
    for (int x : {110, 360, 570, 790}) t.text(x, y, kNine);
  t.text(1080, 2400, " C/2 UNITA' IMMOBILIARE CENSIBILE NEL GRUPPO 'C'");
  t.text(1100, 2350, " (Commerciale ed usi diversi da quelli indicati nel prospetto C/1)");
  t.text(1110, 2270, " 1. LOCALI PRINCIPALI:");
  // Each of the four floor rows gets the same three pieces: a floor blank at 1200, a gross-area
  // blank at 1475 and a usable-area blank at 1830.
  for (int y : kFloorRows) {
    t.text(1110, y, " Piano");
    t.text(1200, y, kSeven);
    t.text(1350, y, " lordi m\xB2");
    t.text(1475, y, kSeven);
    t.text(1640, y, " di cui utili m\xB2");
    t.text(1830, y, kSeven);
  }
  t.text(1110, 2140, " 2. LOCALI ACCESSORI DIRETTI:");
  t.text(105, 2100, " Anno:");
  t.text(105, 2050, " Di costruzione ");
  t.text(300, 2050, " _____________ ");
  t.text(530, 2050, " Di ristrutturazione totale");
  t.text(853, 2050, "  __________");
  t.text(1110, 2010, " 3. LOCALI ACCESSORI INDIRETTI:");
  t.text(105, 1900, " C/1 UNITA' IMMOBILIARE CENSIBILE NEL GRUPPO 'A' E 'B' ");
  t.text(1110, 1830, " 4. DIPENDENZE ESCLUSIVE");
  t.text(250, 1800, " Abitazioni o uffici privati");
  t.text(1110, 1780, " Balconi, terrazzi, portici");
  t.text(1640, 1780, " sup. lorda m\xB2");
  t.text(1830, 1780, kSeven);
  t.text(250, 1750, " Alloggi collettivi, uffici pubblici, scuole o istituti di cultura");
  t.text(1110, 1700, " 5. PERTINENZE SCOPERTE ESCLUSIVE");
  t.text(105, 1650, " 1. VANI PRINCIPALI");
  t.text(1110, 1650, " Superficie lorda");
  t.text(1770, 1650, " m\xB2");
  t.text(1830, 1650, kSeven);
  // A count and a surface on one row of C/1.
  auto countAndSurface = [&](int y, const char* surface) {
    t.text(515, y, " n.");
    t.text(540, y, kSix);
    t.text(670, y, surface);
    t.text(820, y, kSquareMetres);
    t.text(870, y, kSix);
  };
  t.text(135, 1600, " Camere, cucina, stanze,ecc.");
  countAndSurface(1600, " sup. utile");
  t.text(1110, 1600, " Parcheggio auto per posti");
  t.text(1700, 1600, " numero");
  t.text(1830, 1600, kSeven);
  t.text(1110, 1520, " 6. IL LOCALE HA ACCESSO CARRABILE");
  t.text(105, 1500, " 2. ACCESSORI DIRETTI");
  t.text(1110, 1470, " Il locale ha accesso carrabile");
  t.text(1730, 1470, " SI");
  t.text(1850, 1470, " NO");
  t.text(135, 1450, " Bagni, W.C.");
  countAndSurface(1450, " sup. utile");
  t.text(135, 1400, " Corridoi, ripostigli, ecc.");
  countAndSurface(1400, " sup. utile");
  t.text(1110, 1390, " 7. DATI RELATIVI ALL'ALTEZZA");
  t.text(135, 1350, " SUPERFICIE LORDA (relativa ai punti 1 e 2)");
  t.text(820, 1350, kSquareMetres);
  t.text(870, 1350, kSix);
  t.text(1110, 1340, " Altezza media dei locali principali");
  t.text(1770, 1340, " cm");
  t.text(1830, 1340, kSeven);
  t.text(1110, 1290, " Superficie dei locali principali ed accessori diretti");
  t.text(105, 1250, " 3. ACCESSORI INDIRETTI");
  t.text(1110, 1240, " aventi altezze medie inferiori a cm. 230");
  t.text(1770, 1240, " m\xB2");
  t.text(1830, 1240, kSeven);
  t.text(135, 1200, " Accessori complementari, cantine, soffitte,");
  t.text(135, 1150, " lavanderie e simili");
  countAndSurface(1150, " sup. lorda");
  t.text(105, 1050, " 4. DIPENDENZE ESCLUSIVE");
  t.text(135, 1000, " Balconi, terrazzi, portici");
  t.text(670, 1000, " sup. lorda");
  t.text(820, 1000, kSquareMetres);
  t.text(870, 1000, kSix);
  t.text(1110, 1000, " IMPIANTO AUTONOMO");
  t.text(1110, 920, " Riscaldamento");
  t.text(105, 900, " 5. PERTINENZE SCOPERTE ESCLUSIVE");
  t.text(135, 850, " Giardino, cortile");
  t.text(670, 850, " sup. lorda");
  t.text(820, 850, kSquareMetres);
  t.text(870, 850, kSix);
  t.text(1110, 850, " Acqua calda");
  t.text(135, 800, " Piscina, tennis,");
  t.text(350, 800, " _________________");
  t.text(750, 800, " sup.");
  t.text(820, 800, kSquareMetres);
  t.text(870, 800, kSix);
  t.text(1110, 780, " Condizionamento");
  t.text(135, 750, " Parcheggio auto per posti");
  t.text(750, 750, " numero");
  t.text(870, 750, kSix);
  t.text(1110, 710, " Citofonico");
  t.text(105, 650, " 6. DATI RELATIVI ALL'ALTEZZA");
  t.text(1110, 640, " Video - citofonico");
  t.text(135, 600, " Altezza media U.I.U.");
  t.text(820, 600, " cm.");
  t.text(870, 600, kSix);
  t.text(1110, 570, " Ascensore ad uso esclusivo");
  t.text(135, 550, " Superficie dei vani principali ed accessori diretti");
  t.text(135, 500, " aventi altezze medie inferiori a centimetri 230");
  t.text(820, 500, kSquareMetres);
  t.text(870, 500, kSix);
  t.text(1110, 500, " Ascensore : (impianti n.");
  t.text(1430, 500, " _______ )");
  t.text(1110, 430, " Ascensore di servizio");
  t.text(105, 400, " 7. PER LE U.I. CENSIBILI NEL GRUPPO 'B' INTEGRARE");
  t.text(1110, 360, " Montacarichi");
  t.text(135, 350, " CON LE SEGUENTI INFORMAZIONI");
  // The storeys above and below ground share one layout, so the pair list fixes the two rows at y
  // 300 and then y 250.
  for (auto [y, label] : {std::pair{300, " Piani  fuori  terra"}, {250, " Piani  entro  terra"}}) {
    t.text(135, y, label);
    t.text(600, y, " n.");
    t.text(650, y, kSix);
    t.text(820, y, " m\xB3.");
    t.text(870, y, kSix);
    // Section D's "Altro" line sits at y 290, next to the first pair row, so it is added inside
    // the loop only on the pass for y 300.
    if (y == 300) {
      t.text(1110, 290, " Altro");
      t.text(1200, 290, " ____________________");
    }
  }

  // Section C spans both columns, C/1 on the left and C/2 on the right, so its title is printed
  // twice, once at x 105 and once at x 1050.
  t.bold(105, 2500, "  A | Riferimenti  Catastali  dell' Unit\xE0  Immobiliare");
  t.bold(105, 2150, "  B | Riferimenti  Temporali");
  t.bold(105, 1950, "  C | Dati  Metrici  dell' Unit\xE0  Immobiliare");
  t.bold(1050, 2500, "  C | Dati  Metrici  dell' Unit\xE0  Immobiliare");
  t.bold(1050, 1100, "  D | Dotazioni  Tecnologiche  dell' Unit\xE0  Immobiliare");

  // Each section is a 50-unit title band above a body box. On the left the bands 2540-2490,
  // 2190-2140 and 1990-1940 hold the titles at 2500, 2150 and 1950. On the right the band
  // 1140-1090 holds title D at 1100.
  t.box(1, 100, 2540, 1040, 2490);
  t.box(1, 100, 2490, 1040, 2200);
  t.box(1, 100, 2190, 1040, 2140);
  t.box(1, 100, 2140, 1040, 2000);
  t.box(1, 100, 1990, 1040, 1940);
  t.box(1, 100, 1940, 1040, 200);
  t.box(1, 1050, 2540, 2000, 2490);
  t.box(1, 1050, 2490, 2000, 1150);
  t.box(1, 1050, 1140, 2000, 1090);
  t.box(1, 1050, 1090, 2000, 200);

  // Check boxes for the two C/1 categories, then the SI and NO boxes of the driveway question at
  // 1780 and 1910. After them comes one box at x 1910 for each of the ten equipment lines of
  // section D, from heating at 920 down to "Altro" at 290.
  t.check(180, 1800);
  t.check(180, 1750);
  t.check(1910, 1470);
  t.check(1780, 1470);
  for (int y : kEquipmentRows) t.check(1910, y);
}

// Page 2 puts section E on the left: the flooring grid, the door grid and the two signature
// blocks. Section F is on the right: the intended use, the observation rules and the office's
// block.
void secondPage(LayoutTables& t) {
  t.page('2');
  t.text(105, 2400, " 1. TIPO PREVALENTE DI PAVIMENTAZIONE");
  t.text(1050, 2400, " 1. DESTINAZIONE D'USO");
  t.text(550, 2350, " Camere");
  t.text(725, 2350, " Cucina");
  t.text(900, 2350, " Altri");
  t.text(550, 2320, " o stanze");
  t.text(720, 2320, " o bagno");
  t.text(875, 2320, " accessori");
  t.text(105, 2240, " Marmo o pietra naturale");
  t.text(105, 2160, " Piastrelle in ceramica, cotto");
  t.text(105, 2120, " o gres");
  t.text(1050, 2100, " 2. OSSERVAZIONI RELATIVE AL VALORE ED");
  t.text(1075, 2050, " AL CLASSAMENTO PROPOSTO");
  t.text(105, 2040, " Piastrelle in scaglie marmo");
  t.text(105, 1960, " Moquette o simili");
  t.text(105, 1880, " Gomme o sintetici");
  t.text(105, 1800, " Parquet");
  t.text(105, 1720, " Altro ");
  t.text(210, 1720, "  _______________");
  t.text(105, 1590, " 2. TIPO PREVALENTE DI INFISSI INTERNI");
  t.text(725, 1540, " Porte");
  t.text(900, 1540, " Porte");
  t.text(700, 1510, " d'ingresso");
  t.text(890, 1510, " interne");
  t.text(105, 1460, " Legno");
  t.text(105, 1380, " Legno tamburato");
  t.text(105, 1300, " Metallo");
  t.text(105, 1220, " Altro ");
  t.text(210, 1220, " __________________");
  t.text(1050, 1100, " Riservato all'Ufficio");
  t.text(105, 1000, " IL TECNICO");
  t.text(600, 1000, " IL DICHIARANTE");
  t.text(1050, 1000, " Prot. n. ________________");
  t.text(1500, 1000, " Partita n. ________________");
  t.text(1050, 900, " Busta n. ________________");
  t.text(105, 880, " data ______________");
  t.text(600, 880, " data _______________");
  t.text(1050, 800, " L' incaricato ______________________________");
  t.text(105, 780, " Firma e timbro __________________");
  t.text(600, 780, " Firma _____________________");
  constexpr const char* kRule = " ________________________________________________________";
  // If kRule's length changes, the static_assert makes the build fail instead of letting the rules
  // silently change width.
  static_assert(std::char_traits<char>::length(kRule) == 57);
  // Two rules under the intended-use heading.
  t.text(1075, 2300, kRule);
  t.text(1075, 2200, kRule);
  // Fourteen rules from y 1950 down to 1300 in steps of 50, the same count as the most lines
  // observationLines returns.
  for (int y = 1950; y >= 1300; y -= 50) t.text(1075, y, kRule);

  t.bold(105, 2500, " E | Caratteristiche  Costruttive  di  Finitura");
  t.bold(1050, 2500, " F | Valore  Indicativo  della  U.I.U.  e  Osservazioni");

  t.box(1, 100, 2540, 1040, 2490);
  t.box(1, 100, 2490, 1040, 1130);
  t.box(1, 100, 1120, 1040, 700);
  t.box(1, 1050, 2540, 2000, 2490);
  t.box(1, 1050, 2490, 2000, 1200);
  t.box(1, 1050, 1190, 2000, 700);

  // One check box at every crossing of the seven flooring rows with the three room columns (21
  // boxes). Then one at every crossing of the four door rows with the two door columns (8 boxes).
  for (int y : kFlooringRows)
    for (int x : kFlooringColumns) t.check(x, y);
  for (int y : kDoorRows)
    for (int x : kDoorColumns) t.check(x, y);
}

// Both pages go into one table, page 1 first, and each page starts with its page() marker.
LayoutTables build() {
  LayoutTables t;
  firstPage(t);
  secondPage(t);
  return t;
}

}  // namespace

FormLayout form1NBPart2Layout() {
  // A function-local static: build runs once, on the first call, and the language makes that one
  // run hold even when first calls overlap. Every call then returns layout() of the same tables.
  static const LayoutTables tables = build();
  return tables.layout();
}

}  // namespace engine::forms
