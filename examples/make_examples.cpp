// Writes the two small example workbooks of the user guide:
//   listino_fornitore.xlsx  a supplier's price list (file 1 in the guide)
//   listino_magazzino.xlsx  the warehouse's own list (file 2 in the guide)
// The supplier typed its codes carelessly (stray spaces, mixed case, one code
// with a space instead of the dash), which is what the key options are for.
// And, for the keys of two columns:
//   prezzi_fornitori_2024.xlsx, prezzi_fornitori_2025.xlsx  the prices of
//   several suppliers in two years, where the same code comes from more than
//   one supplier, so only supplier and code together identify a row.
//
// Usage: brelvo_make_examples <output directory>

#include <xlsxwriter.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Article {
    const char* code;
    const char* description;
    double price;
    std::optional<int> stock;  // only the warehouse list has it
};

const std::vector<Article> supplier = {
    {"IT-0101", "Vite a testa esagonale M6x20", 0.12, {}},
    {" it-0102", "Vite a testa esagonale M8x30", 0.18, {}},
    {"IT-0103 ", "Dado esagonale M6", 0.05, {}},
    {"It-0104", "Dado esagonale M8", 0.07, {}},
    {"IT-0105", "Rondella piana 6 mm", 0.03, {}},
    {"IT-0210", "Tassello in nylon 8 mm", 0.09, {}},
    {"IT-0211", "Tassello in nylon 10 mm", 0.11, {}},
    {"IT 0320", "Staffa angolare zincata", 1.45, {}},
    {"IT-0321", "Staffa a L 40x40", 1.20, {}},
    {"IT-0450", "Cerniera in acciaio inox", 3.80, {}},
    {"  it-0451", "Maniglia in alluminio", 6.50, {}},
    {"IT-0500", "Guarnizione in gomma 20 mm", 0.40, {}},
};

const std::vector<Article> warehouse = {
    {"IT-0101", "Vite TE M6x20", 0.12, 1500},
    {"IT-0102", "Vite TE M8x30", 0.19, 800},
    {"IT-0103", "Dado M6", 0.05, 2000},
    {"IT-0104", "Dado M8", 0.07, 0},
    {"IT-0210", "Tassello nylon 8", 0.09, 600},
    {"IT-0320", "Staffa angolare", 1.40, 45},
    {"IT-0321", "Staffa L 40x40", 1.20, 30},
    {"IT-0450", "Cerniera inox", 3.90, 20},
    {"IT-0451", "Maniglia alluminio", 6.50, 12},
    {"IT-0600", "Silicone trasparente 310 ml", 4.20, 60},
    {"IT-0601", "Nastro isolante 19 mm", 0.85, 150},
    {"IT-0602", "Colla vinilica 250 g", 2.10, 40},
    {"IT-0700", "Guanti da lavoro taglia L", 3.50, 25},
};

// An example workbook of one sheet, with the bold header format and the
// price format every example list uses.
struct ExampleBook {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* euro = nullptr;
};

std::optional<ExampleBook> new_example_book(const std::string& path, const char* sheet_name) {
    ExampleBook book;
    book.workbook = workbook_new(path.c_str());
    if (book.workbook == nullptr) return std::nullopt;
    book.sheet = workbook_add_worksheet(book.workbook, sheet_name);
    book.bold = workbook_add_format(book.workbook);
    format_set_bold(book.bold);
    book.euro = workbook_add_format(book.workbook);
    format_set_num_format(book.euro, "0.00");
    return book;
}

bool write_list(const std::string& path, const char* sheet_name, const std::vector<Article>& rows, bool with_stock) {
    const auto book = new_example_book(path, sheet_name);
    if (!book) return false;
    auto [workbook, sheet, bold, euro] = *book;

    worksheet_set_column(sheet, 0, 0, 12, nullptr);
    worksheet_set_column(sheet, 1, 1, 32, nullptr);
    worksheet_set_column(sheet, 2, 3, 10, nullptr);
    worksheet_write_string(sheet, 0, 0, "Codice", bold);
    worksheet_write_string(sheet, 0, 1, "Descrizione", bold);
    worksheet_write_string(sheet, 0, 2, "Prezzo", bold);
    if (with_stock) worksheet_write_string(sheet, 0, 3, "Giacenza", bold);
    lxw_row_t row = 1;
    for (const Article& a : rows) {
        worksheet_write_string(sheet, row, 0, a.code, nullptr);
        worksheet_write_string(sheet, row, 1, a.description, nullptr);
        worksheet_write_number(sheet, row, 2, a.price, euro);
        if (with_stock && a.stock) worksheet_write_number(sheet, row, 3, *a.stock, nullptr);
        ++row;
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

struct SupplierPrice {
    const char* supplier;
    const char* code;
    double price;
};

const std::vector<SupplierPrice> prices_2024 = {
    {"Rossi", "VT-100", 0.12}, {"Bianchi", "VT-100", 0.10}, {"Rossi", "DD-200", 0.05},
    {"Bianchi", "RN-300", 0.03}, {"Verdi", "VT-100", 0.11},
};
const std::vector<SupplierPrice> prices_2025 = {
    {"Rossi", "VT-100", 0.13}, {"Bianchi", "vt-100", 0.10}, {"Rossi", "DD-200", 0.06},
    {"Verdi", "DD-200", 0.05}, {"Bianchi ", "RN-300", 0.03},
};

bool write_prices(const std::string& path, const char* sheet_name, const std::vector<SupplierPrice>& rows) {
    const auto book = new_example_book(path, sheet_name);
    if (!book) return false;
    auto [workbook, sheet, bold, euro] = *book;
    worksheet_set_column(sheet, 0, 2, 12, nullptr);
    worksheet_write_string(sheet, 0, 0, "Fornitore", bold);
    worksheet_write_string(sheet, 0, 1, "Codice", bold);
    worksheet_write_string(sheet, 0, 2, "Prezzo", bold);
    lxw_row_t row = 1;
    for (const SupplierPrice& p : rows) {
        worksheet_write_string(sheet, row, 0, p.supplier, nullptr);
        worksheet_write_string(sheet, row, 1, p.code, nullptr);
        worksheet_write_number(sheet, row, 2, p.price, euro);
        ++row;
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!write_list(dir + "/listino_fornitore.xlsx", "Listino", supplier, false) ||
        !write_list(dir + "/listino_magazzino.xlsx", "Magazzino", warehouse, true) ||
        !write_prices(dir + "/prezzi_fornitori_2024.xlsx", "Prezzi", prices_2024) ||
        !write_prices(dir + "/prezzi_fornitori_2025.xlsx", "Prezzi", prices_2025)) {
        std::fprintf(stderr, "could not write the examples in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
