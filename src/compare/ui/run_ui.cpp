// The comparison run started by "Avvia": reads the form at the moment of the
// click, derives the keys of both files, builds the result as a view over the
// stored tables (nothing is copied or changed) and writes it as a new
// workbook.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "compare/comparison.hpp"
#include "compare/diagnostic.hpp"
#include "compare/difference_report.hpp"
#include "compare/run_messages.hpp"
#include "compare/validation.hpp"
#include "compare/white_space.hpp"
#include "shell/app.hpp"
#include "shell/busy_cursor.hpp"
#include "workbook/write/workbook_writer.hpp"

namespace brelvo {
namespace {

/// What a successful run reports: the rows of a table shape, or the counts
/// of the change report.
struct RunOutcome {
    CompareMode condition{};
    std::size_t rows = 0;
    std::optional<ReportCounts> report;
    std::string path;
};

// One file of the change report: the stored table, the key columns the
// validation found in it, and the keys just derived from those columns.
ReportSide report_side(const SheetTable& table, const KeyLabels& columns, KeyColumn keys) {
    std::vector<std::size_t> key_columns;
    for (const std::string& label : columns) key_columns.push_back(*table.column_index(label));
    return ReportSide{&table, std::move(key_columns), std::move(keys)};
}

}  // namespace

void ExcelComparatorApp::run_comparison() {
    // Names the step that is running, for the diagnostic report of a failure.
    std::string phase = kValidationPhase;
    std::optional<RunOutcome> outcome;
    try {
        BusyCursor busy(root);
        _validate();
        log(kRunStartedLog);

        // The result views the stored tables; they are not changed and stay
        // loaded for the whole run, since nothing else runs until it returns.
        const SheetTable& table1 = *table(1);
        const SheetTable& table2 = *table(2);
        const KeyLabels columns1 = _key_labels(1);
        const KeyLabels columns2 = _key_labels(2);

        RunSettings settings;
        settings.file1 = _key_options(1);
        settings.file2 = _key_options(2);
        settings.case_insensitive = get_bool(field::case_insensitive);

        // File 2's rules are looked at only once file 1's keys exist, and the
        // other choices only once both files' keys do. The change report
        // has no condition and no join kind: they are not read for it.
        std::string path;
        RunHooks hooks;
        hooks.on_step = [&](RunStep step) { phase = run_phase(step); };
        hooks.choose = [&](RunSettings& chosen) {
            chosen.output_mode = parse_output_mode(get_text(field::output_mode));
            if (chosen.output_mode != OutputMode::Differences) {
                chosen.compare_mode = parse_compare_mode(get_text(field::compare_mode));
                chosen.join_mode = parse_join_mode(get_text(field::join_mode));
            }
            path = trim_white_space(get_text(field::output_path));
            // Writing over a loaded workbook would replace it, every other
            // sheet with it: refuse before anything is built or written.
            check_output_not_source(path, source_path(1), source_path(2));
        };
        RunKeys run = derive_run_keys(table1, columns1, table2, columns2, settings, hooks);
        hooks.on_step(RunStep::Result);
        if (run.settings.output_mode == OutputMode::Differences) {
            ReportContext context;
            context.file1_path = source_path(1);
            context.file2_path = source_path(2);
            context.sheet1 = get_text(field::sheet1_name);
            context.sheet2 = get_text(field::sheet2_name);
            context.rules1 = run.settings.file1;
            context.rules2 = run.settings.file2;
            context.case_insensitive = run.settings.case_insensitive;
            const std::unique_ptr<DifferenceReport> report =
                build_difference_report(report_side(table1, columns1, std::move(run.keys1)),
                                        report_side(table2, columns2, std::move(run.keys2)), context);
            phase = kWritingPhase;
            write_workbook(path, report->sheets());
            outcome = RunOutcome{{}, 0, report->counts(), path};
        } else {
            const std::unique_ptr<ComparisonResult> result =
                build_result(table1, std::move(run.keys1), table2, std::move(run.keys2), run.settings);
            phase = kWritingPhase;
            write_table(path, *result);
            outcome = RunOutcome{run.settings.compare_mode, result->row_count(), std::nullopt, path};
        }
    } catch (const std::exception& e) {
        // The run logs first and shows its box last; the report is the last
        // entry, so it stays in the status line.
        const std::string message = e.what();
        log(run_failure_log(message));
        log(diagnostic_report(e, phase));
        _show_error(run_failure_box(message));
        return;
    }
    // Reported once the busy cursor is gone, so the box is not shown under a watch.
    if (outcome->report) {
        log(report_completed_log(*outcome->report));
        log(run_file_log(outcome->path));
        dialogs_.message_box(BoxKind::Info, APP_NAME, report_success_box(*outcome->report, outcome->path));
        return;
    }
    log(run_completed_log(outcome->condition, outcome->rows));
    log(run_file_log(outcome->path));
    dialogs_.message_box(BoxKind::Info, APP_NAME, run_success_box(outcome->rows, outcome->path));
}

}  // namespace brelvo
