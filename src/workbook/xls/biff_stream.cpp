#include "workbook/xls/biff_stream.hpp"

#include "workbook/compound/compound_file.hpp"
#include "workbook/compound/compound_file_format.hpp"
#include "workbook/failure.hpp"
#include "workbook/xls/xls_messages.hpp"

namespace brelvo {

ChainedStream read_biff_stream(const CompoundFile& file) {
    const CompoundLoad loaded = file.loaded();
    // Without its allocation table no stream can be followed; a broken
    // mini stream only matters to a workbook stream small enough to live in it.
    if (loaded == CompoundLoad::NotCompound || loaded == CompoundLoad::NoAllocationTable)
        throw WorkbookError(kDamagedXlsMessage);
    for (const char* name : {"Workbook", "Book"}) {
        ChainedStream out;
        bool ok = false;
        const bool found = file.find_entry([&](const unsigned char* e) {
            if (e[0x42] != 2 || !ole2::entry_name_is(e, name)) return false;
            ok = file.stream(e, out);
            return true;
        });
        if (found && !ok) throw WorkbookError(kDamagedXlsMessage);
        if (found) return out;
    }
    throw WorkbookError("Il file non contiene una cartella di lavoro Excel leggibile (manca il flusso \"Workbook\").");
}

}  // namespace brelvo
