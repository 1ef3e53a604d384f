// A JSON report read back by python3's parser, which takes only valid JSON in valid
// UTF-8, and summed up in lines to compare: one per case ("minusone FAIL fails
// reference stdout@with-file/required"), then the totals, the level and the error.
#pragma once

#include <filesystem>
#include <string>

#include "launch.h"

inline const char *json_summary_script = R"(import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    d = json.load(f)
for c in d['cases']:
    found = ','.join(x['what'] + '@' + x['run'] + '/' + x['level'] for x in c['findings'])
    print(c['name'], c['verdict'], 'fails' if c['fails'] else 'ok', c['level'], found or '-')
t = d['totals']
print('totals', t['passed'], t['failed'], t['expected_failures'], t['unexpected_passes'], t['not_run'])
p = d['properties']
print('level', p.get('level', ''), 'runtime' if p.get('runtime') else 'no runtime')
print('error', d.get('error', '-'))
)";

// The summary, or what the parser said when it could not read the file.
inline std::string json_summary(const std::filesystem::path &file) {
    qel::ProcessResult read = launch("python3", {"-c", json_summary_script, file.string()});
    return read.ending.succeeded() ? read.out : read.how_it_ended() + ": " + read.err;
}
