// commandLine: a small parser for the viewer's few long options, read through
// their table (optionTable), and the usage and version texts.
#include "commandLine.h"

#include "optionTable.h"

namespace {
// The offending text is quoted as typed, so an empty or blank value still shows in the message.
std::string badValue(const std::string& value, const std::string& name, const std::string& wanted)
{
    return "bad value '" + value + "' for " + name + ": expected " + wanted;
}

// The position in optionTable is the optionId, so the table's rows must stay in the enum's order.
// An unknown name runs off the end and returns optionCount, which callers must test before
// indexing with it.
optionId lookUp(const std::string& name)
{
    int id = 0;
    while (id < optionCount && name != optionTable[id].name)
        id++;
    return optionId(id);
}

// Walks argv one option at a time; the first problem found is the one reported.
class parser {
public:
    parser(int argc, const char* const* argv) : argc(argc), argv(argv) {}

    parsedOptions run()
    {
        // The index is a member because takeValue moves it past a value. The loop stops at the
        // first error, so later arguments cannot replace the message.
        for (next = 1; next < argc && result.ok(); next++)
            one(argv[next]);
        // Combinations are judged only once all arguments are read, so the order they were given
        // in does not matter.
        if (result.ok())
            checkCombination();
        return result;
    }

private:
    int argc;
    const char* const* argv;
    int next = 1;
    parsedOptions result;
    // Indexed by optionId. It records that an option was typed, which its value alone cannot show
    // when that equals the default.
    bool seen[optionCount] = {};

    // "--name value" and "--name=value" are both accepted.
    void one(const std::string& given)
    {
        const std::string arg = unaliased(given);
        // A bare "--" is too short to name an option and is reported as unknown, while a lone "-"
        // counts as an unexpected argument.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            bool dashed = arg.size() > 1 && arg[0] == '-';
            return fail(dashed ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'");
        }
        // Only the first equals sign splits, so "--heightmap=a=b.png" gives the value "a=b.png".
        // With none, substr takes the whole argument as the name.
        std::string::size_type equals = arg.find('=');
        std::string name = arg.substr(0, equals);
        bool inlineValue = equals != std::string::npos;
        std::string value = inlineValue ? arg.substr(equals + 1) : "";

        optionId id = lookUp(name);
        if (id == optionCount)
            return fail("unknown option '" + name + "'");
        if (seen[id])
            return fail(name + " given more than once");
        seen[id] = true;

        const optionRow& row = optionTable[id];
        if (row.kind == valueKind::none) {
            if (inlineValue)
                return fail(name + " takes no value");
            parseValue(row, "", result.values);
            return;
        }
        // The next argument is taken only when there is no equals sign: "--name=" passes an empty
        // value on to parseValue and consumes nothing more.
        if (!inlineValue && !takeValue(value))
            return fail(name + " needs a value");
        if (!parseValue(row, value, result.values))
            return fail(badValue(value, name, filledIn(row, row.expected)));
        // The pointer to member is null for options that keep no such flag.
        if (row.given)
            result.values.*row.given = true;
    }

    // An alias must match the whole argument, so one with "=value" attached is not translated and
    // ends as an unknown option.
    static std::string unaliased(const std::string& given)
    {
        for (const optionRow& row : optionTable)
            if (row.alias && given == row.alias)
                return row.name;
        return given;
    }

    // Accepts whatever comes next, leading dashes included, so negative numbers can be values.
    // Leaves next on the value, and run's loop then steps past it.
    bool takeValue(std::string& value)
    {
        if (next + 1 >= argc)
            return false;
        value = argv[++next];
        return true;
    }

    // Options that mean nothing together are refused rather than ignored.
    void checkCombination()
    {
        const options& o = result.values;
        if (o.exporting() && (seen[framesOption] || seen[screenshotOption]))
            return fail("--frames and --screenshot need a window, which the export options do not open");
        if (o.heights && o.heightmap.empty())
            return fail("--height-range is only used with --heightmap");
        // A heightmap takes precedence over the generator, so --at is refused with one even when
        // the generator is endless.
        if (seen[atOption] && (o.generator != heightField::endless || !o.heightmap.empty()))
            return fail("--at is only used with --generator endless");
        checkRasterCombination();
    }

    void checkRasterCombination()
    {
        const options& o = result.values;
        // The missing heightmap is tested first, so isElevationRaster is never asked about an
        // empty name.
        for (optionId id : {windowOption, verticalExaggerationOption}) {
            if (seen[id] && o.heightmap.empty())
                return fail(std::string(optionTable[id].name) + " is only used with --heightmap");
            if (seen[id] && !isElevationRaster(o.heightmap))
                return fail(std::string(optionTable[id].name) + " is not used with a PNG heightmap");
        }
        if (seen[verticalExaggerationOption] && o.heights)
            return fail("--vertical-exaggeration and --height-range both set the heights' scale: "
                        "give one");
    }

    // The message must not be empty, since ok() takes an empty error as success.
    void fail(const std::string& message) { result.error = message; }
};

// One option's lines of --help: its name and value, then its description
// from column 25, or two spaces on when the name is too long for that.
std::string helpLines(const optionRow& row)
{
    const std::string::size_type column = 25;
    std::string label = "  ";
    if (row.alias)
        label += std::string(row.alias) + ", ";
    label += row.name;
    if (row.argument)
        label += std::string(" ") + row.argument;
    // A 10-character name without alias or argument makes a 12-character label and gets 13 spaces.
    // A label of 25 or more gets two.
    label += label.size() < column ? std::string(column - label.size(), ' ') : "  ";
    std::string text = label;
    // A line break in the help text is followed by 25 spaces, keeping continuation lines under the
    // description.
    for (char c : filledIn(row, row.help))
        text += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
    return text + "\n";
}
}

parsedOptions parseOptions(int argc, const char* const* argv)
{
    return parser(argc, argv).run();
}

std::string usageText()
{
    std::string text = "Usage: fractal-terrain [options]\n"
                       "Walk and float over a random fractal landscape; Escape ends it.\n"
                       "\n"
                       "Options:\n";
    // The list comes from the table the parser reads, so a new row appears here by itself; the
    // keys below are written by hand.
    for (const optionRow& row : optionTable)
        text += helpLines(row);
    return text + "\n"
                  "While running, F12 saves the picture as terrain-NNNN.png in the current folder,\n"
                  "E the landscape as landscape-NNNN.png and landscape-NNNN.obj;\n"
                  "+ and - change N, [ and ] the decay, < and > the displacement;\n"
                  "M switches between the generators, R and Shift+R add and remove an erosion\n"
                  "pass, F3 switches the look.\n";
}

std::string versionText()
{
    return std::string("fractal-terrain ") + FRACTAL_TERRAIN_VERSION + "\n";
}
