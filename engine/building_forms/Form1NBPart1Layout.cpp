// The static content of the building form 1NB part I: page 1 (sections A to E)
// and page 2 (sections F to M, signatures, the office's box).

#include "engine/building_forms/Form1NBPart1.h"

#include <array>
#include <utility>

#include "engine/building_forms/LayoutTables.h"

namespace engine::forms {

namespace {

// Texts are Windows-1252: \xB2 is the superscript two, \xE0 an a with grave.
constexpr const char* kArea = " (m\xB2 ______)";
// Placed after counted items, for example at x 870 on the rows 1650 to 1400, where the numbers
// from kNumbers print at x 930.
constexpr const char* kCount = " n. ______ ";

// y grows up the page: the boxes run from 2540 at the top down to 200. Every check drawn here must
// sit at the same x,y that FirstPage ticks, so moving a box means changing both tables.
void firstPage(LayoutTables& t) {
  t.page('1');
  // Sections A, B and C, on the left.
  t.text(105, 2450, "  C.T.     Sez.______ ");
  t.text(360, 2450, "  foglio_______");
  t.text(550, 2450, "   ple.  __________   ____________");
  t.text(105, 2400, "  C.E.U. Sez.______ ");
  t.text(360, 2400, "  foglio_______");
  t.text(550, 2400, "   ple.  __________   ____________");
  t.text(105, 2250, " Anno:");
  // The built year lands at (330,2200) and the renovation year at (870,2200), on these underlines.
  t.text(105, 2200, "  Di costruzione_____________ ");
  t.text(500, 2200, "   Di ristrutturazione totale_________");
  t.text(105, 2000, "  1. POSIZIONE RISPETTO AI FABBRICATI CIRCOSTANTI");
  t.text(250, 1950, "Isolato");
  t.text(490, 1950, "Contiguo");
  t.text(750, 1950, "A schiera");
  t.text(150, 1900, " Fa parte di un complesso immobiliare");
  t.text(750, 1900, " NO ");
  t.text(900, 1900, " SI ");
  t.text(150, 1850, " Se SI specificare:");
  // The number of buildings in the complex prints at (930,1850), after "n.".
  t.text(750, 1850, " fabbricati n._______");
  t.text(105, 1750, " 2. DESTINAZIONE E NUMERO DI U.I. IN CUI E' SUDDIVISO");
  t.text(140, 1720, " IL FABBRICATO");
  // The rows 1650 to 1400, 50 apart, are the same y values kNumbers uses for the unit counts.
  t.text(250, 1650, " Abitazioni  n.______");
  t.text(650, 1650, " Negozi ");
  t.text(870, 1650, kCount);
  t.text(250, 1600, " Laboratori  n.______");
  t.text(650, 1600, " Magazzini");
  t.text(870, 1600, kCount);
  t.text(250, 1550, " Uffici          n.______ ");
  t.text(650, 1550, " Box, posto auto");
  t.text(870, 1550, kCount);
  t.text(250, 1500, " Autorimesse collettive");
  t.text(870, 1500, kCount);
  t.text(250, 1450, " Locali per attivit\xE0 sportive");
  t.text(870, 1450, kCount);
  t.text(250, 1400, " Unit\xE0 immobiliari censibili nel gruppo 'B'");
  t.text(870, 1400, kCount);
  t.text(105, 1300, " 3. IL FABBRICATO SI ARTICOLA IN N.");
  // The staircase count prints at (720,1300) on this underline.
  t.text(670, 1300, "  ________ SCALE ");
  t.text(140, 1270, " CON ACCESSO");
  t.text(250, 1200, " Unico");
  t.text(490, 1200, " Plurimo");
  t.text(750, 1200, " Dal cortile");
  t.text(250, 1160, " Esterno");
  t.text(490, 1160, " Esterno");
  t.text(750, 1160, " Interno");
  t.text(105, 1050, " 4. CARATTERISTICHE DIMENSIONALI DEL FABBRICATO");
  // The floor counts print at x 400, 700 and 930 on the y 950 and y 900 lines.
  t.text(130, 950, " Piani fuori terra n.______");
  t.text(460, 950, " Ovvero minimo ______");
  t.text(770, 950, " Massimo ______");
  t.text(130, 900, " Piani entro terra n.______");
  t.text(460, 900, " Ovvero minimo ______");
  t.text(770, 900, " Massimo ______");
  t.text(105, 800, " 5. DENSITA' FONDIARIA");
  t.text(130, 700, " Rapporto tra volume fuori terra ed area del lotto");
  // The ratio prints here as whole part at x 910, comma at 950 and decimals at 960.
  t.text(900, 700, " ______");
  t.text(130, 650, " Rapporto tra volume entro terra ed area del lotto");
  t.text(900, 650, " ______");
  t.text(105, 550, " 6. CORPI ACCESSORI");
  // The four accessory columns are 140 apart from x 450. Their counts print at x 520, 660, 800 and
  // 930.
  t.text(450, 550, " n.    1   ");
  t.text(590, 550, " n.    2   ");
  t.text(730, 550, " n.    3   ");
  t.text(870, 550, " n.    4   ");
  t.text(140, 450, " Piani   fuori   terra");
  for (int x : {450, 590, 730, 870}) t.text(x, 450, kCount);
  t.text(140, 400, " Piani   entro   terra");
  for (int x : {450, 590, 730, 870}) t.text(x, 400, kCount);
  t.text(105, 250, " 7. IL FABBRICATO E' CON CORTILE INTERNO");
  t.text(850, 250, " NO ");
  t.text(970, 250, " SI ");
  // Sections D and E, on the right.
  t.text(1050, 2450, " 1. DESTINAZIONE DEGLI SPAZI COPERTI DEL FABBRICATO");
  // The labels sit 50 apart from 2400, so Guardiola is at 2400 and Piscina at 2100. These are the
  // y values of kCodes and kNumbers for this section.
  t.column(1100, 2400, 50,
           {" Guardiola", " Alloggio custode", " Sala riunioni", " Atrio", " Porticato - Piloty",
            " Lavatoio", " Piscina "});
  // Area hints go only on the five rows from meeting room (2300) down to covered pool (2100).
  // Lodge and caretaker's flat are ticked and have no area.
  for (int y = 2300; y >= 2100; y -= 50) t.text(1500, y, kArea);
  t.text(1100, 2050, " Altra destinazione");
  t.text(1400, 2050, "  ________________________");
  t.text(1050, 1950, " 2. DESTINAZIONE DEGLI SPAZI SCOPERTI NEL FABBRICATO");
  t.text(1100, 1900, " Terrazza");
  t.text(1500, 1900, kArea);
  t.text(1100, 1850, " Cortile e camminamenti");
  t.text(1500, 1850, kArea);
  t.text(1100, 1800, " Verde");
  t.text(1500, 1800, kArea);
  t.text(1100, 1750, " Parcheggio auto");
  // Parking and tennis hold counts rather than areas, so they get "n." hints.
  t.text(1450, 1750, " (posti n. ______)");
  t.text(1100, 1700, " Tennis ");
  t.text(1433, 1700, " (campi n. ______)");
  t.text(1100, 1650, " Piscina ");
  t.text(1500, 1650, kArea);
  t.text(1100, 1600, " Altra destinazione ");
  t.text(1400, 1600, "  ________________________");
  t.text(1100, 1300, " TIPI DI AFFACCIO PREVALENTE");
  t.text(1650, 1250, " FACCIATA");
  t.text(1450, 1200, " (*)");
  t.text(1500, 1200, " n.    1  ");
  t.text(1620, 1200, " n.    2  ");
  t.text(1740, 1200, " n.    3  ");
  t.text(1850, 1200, " n.    4  ");
  // Some exposures take two label lines. Their boxes sit between the lines (930 between 950 and
  // 900, 830 between 850 and 800), and row 8 at 550 is the underline below "Altro", where its text
  // prints.
  t.column(1100, 1100, 50,
           {" Su strada larga oltre 10 metri", " Su strada larga fino 10 metri",
            " Su piazza,largo o simile", " Su distacco con fabbricato per", " abitazioni",
            " Su distacco con fabbricato ad", " uso diverso", " Su verde pubblico",
            " Su verde privato: parco,giardino,", " attivit\xE0 agricola", " Altro",
            " _______________________", " Facciata in aderenza"});
  t.text(1100, 250, " (*) Dell' accesso principale");

  t.bold(105, 2500, "  A | Riferimenti  Catastali  del  Fabbricato");
  t.bold(105, 2300, "  B | Riferimenti  Temporali  del  Fabbricato");
  t.bold(105, 2100, "  C | Elementi  Descrittivi  del  Fabbricato");
  t.bold(1050, 2500, " D |  Destinazione  degli  Spazi  ad  Uso  Comune");
  t.bold(1050, 1400, " E | Posizione  del  Fabbricato");

  // Each section has a heading strip (for example 2540 to 2490) above its content box. The left
  // column spans x 100 to 1040 and the right column x 1050 to 2000.
  t.box(1, 100, 2540, 1040, 2490);
  t.box(1, 100, 2490, 1040, 2370);
  t.box(1, 100, 2340, 1040, 2290);
  t.box(1, 100, 2290, 1040, 2170);
  t.box(1, 100, 2140, 1040, 2090);
  t.box(1, 100, 2090, 1040, 200);
  t.box(1, 1050, 2540, 2000, 2490);
  t.box(1, 1050, 2490, 2000, 1470);
  t.box(1, 1050, 1440, 2000, 1390);
  t.box(1, 1050, 1390, 2000, 200);

  // These are the single check boxes of sections B and C, at the same coordinates as kCodes,
  // kNumbers and the "Isolato" box in FirstPage.
  for (auto [x, y] : {std::pair{180, 1950}, {420, 1950}, {680, 1950}, {680, 1900}, {830, 1900},
                      {180, 1650}, {580, 1650}, {180, 1600}, {580, 1600}, {180, 1550}, {580, 1550},
                      {180, 1500}, {180, 1450}, {180, 1400}, {180, 1180}, {420, 1180}, {680, 1180},
                      {800, 250}, {920, 250}})
    t.check(x, y);
  // Eight boxes from 2400 down to 2050 (lodge, flat, the five covered areas, other use) match the
  // ticks of section D.1.
  t.checkColumn(1850, 2400, 2050, 50);
  // Seven boxes from 1900 down to 1600 cover the open areas and other open use.
  t.checkColumn(1850, 1900, 1600, 50);
  for (int y : kExposureRows) {
    // The loop stops at the last row because y 500 ("Facciata in aderenza") has boxes only on
    // façades 2 to 4. They are drawn just after.
    if (y == 500) break;
    for (int x : kFacadeX) t.check(x, y);
  }
  for (int x : {kFacadeX[1], kFacadeX[2], kFacadeX[3]}) t.check(x, 500);
}

// The check columns and pairs drawn here match the top and step that SecondPage passes for each
// run, so the two must change together.
void secondPage(LayoutTables& t) {
  t.page('2');
  // Sections F, G, H and the signatures, on the left.
  t.text(105, 2450, " 1. STRUTTURE PORTANTI VERTICALI");
  t.column(130, 2400, 50,
           {" Muratura", " Cemento armato", " Ferro", " Prefabbricate", " Altre o tipiche del luogo"});
  t.text(450, 2200, " _________________________");
  t.text(105, 2150, " 2. COPERTURA");
  t.column(130, 2100, 50, {" A terrazza praticabile", " A terrazza non praticabile", " A tetto"});
  t.text(105, 1950, " 3. TAMPONATURE");
  // Infill rows are 45 apart rather than 50, as in the flags call for c::Infill.
  t.column(130, 1905, 45,
           {" Muratura", " Muratura con intercapedine isolante", " Pannelli prefabbricati",
            " Facciate continue in vetro e metallo", " Altro o tipiche del luogo"});
  t.text(450, 1725, " _________________________");
  t.text(130, 1600, " IMPIANTO");
  // Fifteen service rows run from 1550 down to 850. Lift is row 12 at 1000, where the lift count
  // fills " ________ )", and rows 14 and 15 take their text on the lines at 900 and 850.
  t.column(130, 1550, 50,
           {" Idrico", " Elettrico", " Gas", " Telefonico", " Fognario", " Riscaldamento centralizzato",
            " Acqua Calda centralizzata", " Condizionamento centralizzato", " Citofonico",
            " Video - Citofono", " Antenna TV centralizzata", " Ascensore : (impianti n.",
            " Montacarichi", " Altro", " Fonti energetiche alternative"});
  t.text(450, 1000, " ________ )");
  t.text(220, 900, " _______________________________________");
  t.text(500, 850, " _____________________");
  t.text(130, 730, " INDICARE LA PRESENZA DI RECINZIONI");
  t.column(130, 680, 50,
           {" Muratura", " Metalli lavorati", " Maglie metalliche", " Elementi prefabbricati", " Altro"});
  t.text(220, 480, " _______________________________________");
  t.text(130, 400, " IL TECNICO");
  t.text(600, 400, " IL DICHIARANTE");
  t.text(130, 350, " data");
  t.text(200, 350, " ________________________");
  t.text(600, 350, " data");
  t.text(670, 350, " _________________");
  t.text(130, 250, " Firma e timbro");
  t.text(320, 250, " _________________");
  t.text(600, 250, " firma");
  t.text(670, 250, " ______________________");
  // Sections I, L, M and the office's box, on the right.
  t.text(1050, 2450, " 1. TIPO PREVALENTE DI FINITURA ESTERNA");
  t.text(1700, 2420, " facc. princ. / altre");
  t.column(1100, 2370, 50,
           {" Tinteggiatura", " Resino-plastica", " Piastrelle di klinker, cotto o simili",
            " Marmo o pietra naturale", " Pannelli in metallo, materiali plastici", " Legno",
            " Solo intonaco", " Altre o tipiche del luogo"});
  t.text(1420, 2020, " ____________________");
  t.text(1050, 1970, " 2. SERRAMENTI ESTERNI DEGLI ACCESSI AL FABBRICATO");
  t.text(1700, 1940, " portone / altri accessi");
  t.column(1100, 1890, 50, {" Legno", " Metallo", " Altro"});
  t.text(1190, 1790, " __________________________________");
  t.text(1050, 1740, " 3. FINITURE DI PARTICOLARE PREGIO");
  t.text(1100, 1690, " Indicare eventuali finiture di carattere");
  t.text(1100, 1640, " ornamentale");
  t.text(1280, 1640, " ____________________________");
  t.text(1050, 1490, " 1. TIPO PREVALENTE DI PAVIMENTAZIONE DI ATRIO E SCALE");
  t.text(1740, 1460, " atrio");
  t.text(1860, 1460, " scale");
  t.column(1100, 1410, 50,
           {" Marmo o pietra naturale", " Piastrelle in ceramica, cotto gres e simili",
            " Moquette e altri tessili", " Materiali plastici e simili", " Legno",
            " Altro o tipiche del luogo"});
  t.text(1420, 1160, " _____________________");
  t.text(1050, 1110, " 2. TIPO PREVALENTE DI FINITURA DELLE PARETI DI");
  t.text(1080, 1080, " ATRIO E SCALE");
  t.column(1100, 1030, 50,
           {" Idropittura", " Resino - plastica", " Smalto", " Laminati plastici", " Legno", " Marmo",
            " Altro o tipiche del luogo"});
  t.text(1420, 730, " ____________________");
  t.text(1050, 600, " L'IMMOBILE E' SOGGETTO A VINCOLI ARTISTICI O STORICI");
  t.text(1050, 550, " AI SENSI DELLA LEGGE 1/6/1939/ N.1089 :");
  t.text(1700, 550, " NO");
  t.text(1840, 550, " SI");
  t.text(1050, 500, " Specificare il tipo di vincolo");
  t.text(1050, 450, " _______________________________________________________");
  t.text(1050, 380, " Riservato all' Ufficio");
  t.text(1600, 380, " Partita n.____________");
  t.text(1050, 330, " Prot. n.___________________________");
  t.text(1600, 330, " Busta n._____________");
  t.text(1050, 250, " L'incaricato_____________________________________________");

  t.bold(105, 2500, " F | Caratteristiche  Costruttive  del  Fabbricato");
  t.bold(105, 1650, " G | Dotazioni  di  Impianti  nel  Fabbricato");
  t.bold(105, 780, " H | Recinzioni");
  t.bold(1050, 2500, " I | Finiture  delle  Parti  Esterne  del  Fabbricato");
  t.bold(1050, 1540, " L | Finiture  delle  Parti  interne  del  Fabbricato");
  t.bold(1050, 650, " M | Vincoli  Artistici  e  Storici");

  // The same heading-strip and content-box pattern as page 1, for sections F to M and the
  // signature and office areas.
  for (auto [x1, y1, x2, y2] :
       {std::array{100, 2540, 1040, 2490}, {100, 2490, 1040, 1700}, {100, 1690, 1040, 1640},
        {100, 1640, 1040, 830}, {100, 820, 1040, 770}, {100, 770, 1040, 460}, {100, 450, 1040, 200},
        {1050, 2540, 2000, 2490}, {1050, 2490, 2000, 1590}, {1050, 1580, 2000, 1530},
        {1050, 1530, 2000, 700}, {1050, 690, 2000, 640}, {1050, 640, 2000, 430},
        {1050, 420, 2000, 200}})
    t.box(1, x1, y1, x2, y2);

  // Five structure boxes run from 2400 to 2200. The next lines give three roof boxes, five infill
  // boxes at step 45, fifteen service boxes and five fence boxes.
  t.checkColumn(900, 2400, 2200, 50);
  t.checkColumn(900, 2100, 2000, 50);
  t.checkColumn(900, 1905, 1725, 45);
  t.checkColumn(900, 1550, 850, 50);
  t.checkColumn(900, 680, 480, 50);
  // Draws the two-column rows used by kColumns, at x 1760 and 1890, every 50 from top down to
  // bottom.
  auto pairs = [&](int top, int bottom) {
    for (int y = top; y >= bottom; y -= 50) {
      t.check(1760, y);
      t.check(1890, y);
    }
  };
  // Eight exterior rows, then three door rows, six floor rows and seven wall rows. pairs(550,550)
  // draws the single NO/SI pair of the constraint.
  pairs(2370, 2020);
  pairs(1890, 1790);
  pairs(1410, 1160);
  pairs(1030, 730);
  pairs(550, 550);
}

LayoutTables build() {
  LayoutTables t;
  firstPage(t);
  secondPage(t);
  return t;
}

}  // namespace

// The static local is built once, on the first call. Every later call returns a layout from those
// same tables.
FormLayout form1NBPart1Layout() {
  static const LayoutTables tables = build();
  return tables.layout();
}

}  // namespace engine::forms
