/*
 * Parses a markdown file into its raw lines plus an index of its tables and rows, and edits cells
 * in that index. On save it rewrites only the header and row lines of each table, padded so the
 * columns line up. Rows are keyed by their first cell across all tables, and each row records its
 * table, so column lookups use that table's header. A successful load is what gives the other
 * calls rows to find.
 */
#include "tools/voicing/ProgramTable.h"

namespace
{
    // Leading whitespace is ignored, so any line whose first visible character is a bar counts as
    // a table line.
    bool isTableLine (const juce::String& line) { return line.trim().startsWithChar ('|'); }
}

juce::StringArray ProgramTable::cellsOf (const juce::String& line)
{
    auto inner = line.trim();
    // Dropping the outer bars makes "| a | b |" split into two cells rather than gaining empty
    // ones at each end.
    inner = inner.substring (1, inner.endsWithChar ('|') ? inner.length() - 1 : inner.length());
    juce::StringArray cells;
    cells.addTokens (inner, "|", {});
    cells.trim();
    return cells;
}

juce::String ProgramTable::load (const juce::File& file)
{
    if (! file.existsAsFile())
        return "no such file: " + file.getFullPathName();

    lines.clear();
    lines.addLines (file.loadFileAsString());

    // Trailing blank lines are dropped, so the single newline that save appends does not make the
    // file grow.
    while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    tables.clear();
    rows.clear();
    rowNamesByLine.clear();

    for (int i = 0; i < lines.size(); ++i)
    {
        if (! isTableLine (lines[i]))
            continue;

        Table table;
        table.headerLine = i;
        table.columns = cellsOf (lines[i]);

        // The separator row's first cell must hold only dashes and colons, as in "---" or ":--".
        if (table.columns.isEmpty() || table.columns[0] != "name" || i + 1 >= lines.size() || ! cellsOf (lines[i + 1])[0].containsOnly ("-:"))
            return "a table without a \"name\" header and separator row at line " + juce::String (i + 1);

        table.separatorLine = i + 1;

        // This loop advances the outer i, so row lines are never rescanned as headers; the outer
        // ++i then steps past the non-table line that ended the table.
        for (i += 2; i < lines.size() && isTableLine (lines[i]); ++i)
        {
            Row row;
            row.table = tables.size();
            row.cells = cellsOf (lines[i]);
            const auto name = row.cells[0];

            // Program names must be unique across the whole file, not only within one table.
            if (rows.count (name) != 0)
                return "program " + name.quoted() + " stands twice";

            // A raw row holds just the name and "raw", whatever its header lists.
            if (row.cells.size() != table.columns.size() && ! (row.cells.size() == 2 && row.cells[1] == "raw"))
                return "row " + name.quoted() + " has " + juce::String (row.cells.size()) + " cells, its header "
                       + juce::String (table.columns.size());

            rows[name] = row;
            rowNamesByLine[i] = name;
            table.rowLines.add (i);
        }

        tables.add (table);
    }

    return {};
}

bool ProgramTable::save (const juce::File& file) const
{
    auto output = lines;

    for (const auto& table : tables)
    {
        // Each column as wide as its widest cell.
        juce::Array<int> widths;

        for (const auto& column : table.columns)
            widths.add (column.length());

        for (auto line : table.rowLines)
        {
            // Raw rows have only two cells, so they widen only the first two columns.
            const auto& cells = rows.at (rowNamesByLine.at (line)).cells;

            for (int c = 0; c < cells.size(); ++c)
                widths.set (c, std::max (widths[c], cells[c].length()));
        }

        // Each line becomes "|" followed by " cell |" for every cell, padded to the column's
        // width; the separator line keeps its old text.
        auto format = [&widths] (const juce::StringArray& cells)
        {
            juce::String text ("|");

            for (int c = 0; c < cells.size(); ++c)
                text << " " << cells[c].paddedRight (' ', widths[c]) << " |";

            return text;
        };

        output.set (table.headerLine, format (table.columns));

        for (auto line : table.rowLines)
            output.set (line, format (rows.at (rowNamesByLine.at (line)).cells));
    }

    // Always writes "\n" line ends plus one final newline.
    return file.replaceWithText (output.joinIntoString ("\n") + "\n", false, false, "\n");
}

const ProgramTable::Row* ProgramTable::findRow (const juce::String& name) const
{
    const auto found = rows.find (name);
    return found == rows.end() ? nullptr : &found->second;
}

bool ProgramTable::hasProgram (const juce::String& name) const
{
    return findRow (name) != nullptr;
}

bool ProgramTable::isRaw (const juce::String& name) const
{
    const auto* row = findRow (name);
    return row != nullptr && row->cells.size() == 2 && row->cells[1] == "raw";
}

juce::String ProgramTable::getCell (const juce::String& name, const juce::String& column) const
{
    const auto* row = findRow (name);

    if (row == nullptr)
        return {};

    const auto index = tables[row->table].columns.indexOf (column);
    // Index 0 is the name column, so the name is never returned as a cell here.
    return index > 0 ? row->cells[index] : juce::String();
}

void ProgramTable::setCell (const juce::String& name, const juce::String& column, const juce::String& value)
{
    const auto found = rows.find (name);

    // Raw rows keep their two cells as they are.
    if (found == rows.end() || isRaw (name))
        return;

    const auto index = tables[found->second.table].columns.indexOf (column);

    // Index 0 is excluded, so a row's name never changes through setCell.
    if (index > 0)
        found->second.cells.set (index, value);
}

juce::String ProgramTable::getSection (const juce::String& name) const
{
    const auto* row = findRow (name);

    if (row == nullptr)
        return {};

    // Walks up from the header to the nearest "## " line; a table with none above it gives an
    // empty string.
    for (auto i = tables[row->table].headerLine; --i >= 0;)
        if (lines[i].startsWith ("## "))
            return lines[i].substring (3).trim();

    return {};
}

juce::StringArray ProgramTable::getColumns (const juce::String& name) const
{
    const auto* row = findRow (name);

    if (row == nullptr)
        return {};

    auto columns = tables[row->table].columns;
    // Drops the name column, which the header always starts with.
    columns.remove (0);
    return columns;
}
