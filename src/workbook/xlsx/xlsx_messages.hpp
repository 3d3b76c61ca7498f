#pragma once
// The refusal of the .xlsx reader: a package whose main document is not a
// spreadsheet (a Word or PowerPoint document).

#include <string>

namespace brelvo {

inline std::string not_a_spreadsheet_document_message() {
    return "Il file non è una cartella di lavoro Excel: il documento principale non è un foglio di calcolo.";
}

}  // namespace brelvo
