/*
 * Supplies the benchmarks' shared inputs: the detail kind, the generated replies and the format
 * settings.
 */
#include "bench/ReplyInputs.h"

#include "platform/format/FormatSettings.h"
#include "tools/velmora-demo/DemoData.h"
#include "tools/velmora-demo/DetailReply.h"

#include <map>
#include <utility>

namespace lumeto::bench {

const resources::DetailKind& salesKind() {
    return *resources::findDetailKind("balfaturamento");
}

// Replies are cached by kind number and row count. A std::map leaves its entries in place, so a
// returned reference stays valid while other sizes are added.
const std::string& detailReply(const resources::DetailKind& kind, std::int64_t rows) {
    static std::map<std::pair<int, std::int64_t>, std::string> made;
    std::string& text = made[{kind.number, rows}];
    if (text.empty()) {
        demo::DemoSettings settings;
        settings.rowsPerReply = rows;
        const demo::DemoData data(settings);
        demo::DetailReply reply(data, kind, 0, daysFromCivil(2019, 1, 1),
                                daysFromCivil(2019, 12, 31));
        demo::StringSink sink;
        reply.writeAll(sink);
        text = sink.text();
    }
    return text;
}

// parseAndInsert reads decimals and dates through the current settings, so this must run before
// it.
void useBrazilianSettings() {
    FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
}

} // namespace lumeto::bench
