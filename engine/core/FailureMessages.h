#pragma once
// The failure texts the page printers leave in the job area, each written once.
// A message is moved into the blank-filled message field, so no text carries
// padding of its own.

#include <string_view>

namespace engine::msg {

// Drawing.
inline constexpr std::string_view kLineFailed = "ERRORE CREAZIONE RIGA";
inline constexpr std::string_view kFontFailed = "ERRORE IMPOSTAZIONE FONT";
// The sub-unit list reports drawing failures in its own words.
inline constexpr std::string_view kListTextFailed = "Errore nella INSETTXT";
inline constexpr std::string_view kListFontFailed = "Errore nella CREATEFONT";

// Page opening.
inline constexpr std::string_view kAddObjectFailed = "ERRORE NELLA PDFADDOBJTXT";
inline constexpr std::string_view kClosePageFailed = "ERRORE NELLA PDFCLOSEPAGE";
inline constexpr std::string_view kNewPageFailed = "ERRORE CREAZIONE NUOVA PAGINA";
inline constexpr std::string_view kLogoFailed = "ERRORE NELLA PDFIMPORTIMAGE";
inline constexpr std::string_view kTextObjectFailed = "ERRORE CREAZ.\\INIZ. OGGETTO TESTO";

// Data read by the form printers.
inline constexpr std::string_view kModelIncomplete = "DATI DEL MODELLO INCOMPLETI";
inline constexpr std::string_view kFileError = "ERRORE SU FILE DA STAMPARE";

}  // namespace engine::msg
