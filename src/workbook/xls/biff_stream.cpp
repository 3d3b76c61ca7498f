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
    // Only a stream at the top of the file is the workbook's: an embedded
    // object (another workbook pasted into this one) keeps its own
    // "Workbook" stream inside its storage.
    const std::vector<const unsigned char*> top = file.root_children();
    for (const char* name : {"Workbook", "Book"}) {
        for (const unsigned char* e : top) {
            if (e[0x42] != 2 || !ole2::entry_name_is(e, name)) continue;
            ChainedStream out;
            if (!file.stream(e, out)) throw WorkbookError(kDamagedXlsMessage);
            return out;
        }
    }
    throw WorkbookError(no_workbook_stream_message());
}

}  // namespace brelvo
