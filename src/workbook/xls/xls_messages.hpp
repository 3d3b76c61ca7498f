#pragma once
// The refusals of the .xls reader, each in one place.

#include <string>

namespace brelvo {

/// A compound file with neither a "Workbook" nor a "Book" stream.
inline std::string no_workbook_stream_message() {
    return "Il file non contiene una cartella di lavoro Excel leggibile (manca il flusso \"Workbook\").";
}

/// A workbook stream or compound file that cannot be followed.
inline constexpr const char* kDamagedXlsMessage = "Il file .xls è danneggiato e non può essere letto.";

/// A workbook of the formats before Excel 5 (BIFF2, BIFF3, BIFF4), named by
/// its version so the user knows what to convert.
inline std::string old_xls_version_message(int biff, const char* excel) {
    return "Il file è nel vecchio formato BIFF" + std::to_string(biff) + " di Excel " + excel +
           ", che il programma non legge: aprilo in Excel o in LibreOffice, salvalo come .xlsx e riprova.";
}

}  // namespace brelvo
