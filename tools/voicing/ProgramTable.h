#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The knob table of the factory programs (resources/presets/programs.md): markdown tables, one
    per category, whose rows hold a program's knob values in the units the knobs show. Reads the
    file, changes cells, and writes it back with its other lines as they were and each table's
    columns aligned again. */
class ProgramTable
{
public:
    /** Returns an error message, or an empty string when the file was read. */
    juce::String load (const juce::File& file);

    /** Returns false when the file could not be written. */
    bool save (const juce::File& file) const;

    bool hasProgram (const juce::String& name) const;

    /** The program is kept as stored numbers rather than knob values. */
    bool isRaw (const juce::String& name) const;

    /** The cell of a program's row under a column, or an empty string when there is none. */
    juce::String getCell (const juce::String& name, const juce::String& column) const;

    /** Changes an existing cell; nothing when the row or column does not exist. */
    void setCell (const juce::String& name, const juce::String& column, const juce::String& value);

    /** The heading ("## Halls") above the table that holds the program, without the hashes. */
    juce::String getSection (const juce::String& name) const;

    /** The column names of the table that holds the program, without the name column. */
    juce::StringArray getColumns (const juce::String& name) const;

    /** The cells of one markdown table row, trimmed, without its outer bars. */
    static juce::StringArray cellsOf (const juce::String& line);

private:
    struct Table
    {
        int headerLine = 0, separatorLine = 0;
        juce::StringArray columns;           // including "name"
        juce::Array<int> rowLines;
    };

    struct Row
    {
        int table = 0;
        juce::StringArray cells;
    };

    const Row* findRow (const juce::String& name) const;

    juce::StringArray lines;
    juce::Array<Table> tables;
    std::map<juce::String, Row> rows;
    std::map<int, juce::String> rowNamesByLine;
};
