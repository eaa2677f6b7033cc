#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The bash completion of zevo-cli, run as bash runs it: the completion is registered for
# zevo-cli, and for each command line its function gives the words a user would want.
set -u
completion=$1 program=$2
failures=0

# Every long option and command of --help is offered by each shell's completion.
completions=$(dirname "$completion")
help=$("$program" --help) || { echo "FAIL: $program --help"; exit 1; }
for word in $(grep -o -- '--[a-z]*' <<<"$help" | sort -u) search get url; do
    for file in "$completions"/zevo-cli.bash "$completions"/_zevo-cli "$completions"/zevo-cli.fish; do
        name=${word#--}
        grep -q -e "$word" -e "-l $name" -e "-a $name" "$file" ||
            { echo "FAIL: $(basename "$file") lacks $word"; failures=$((failures + 1)); }
    done
done

# shellcheck source=/dev/null
. "$completion" || { echo "FAIL: $completion does not load"; exit 1; }
registered=$(complete -p zevo-cli 2>/dev/null)
[ "$registered" = "complete -F _zevo_cli zevo-cli" ] || { echo "FAIL: complete -p gives '$registered'"; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/songs" "$folder/sound"
touch "$folder/songs.txt"

# The line typed so far (words; the last is the one being completed), then the words the
# completion must offer, sorted.
expect() {
    local line=$1 want=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _zevo_cli zevo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$line' offers '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

expect 'zevo-cli ' 'get search url'
expect 'zevo-cli s' 'search'
expect 'zevo-cli --hq g' 'get'
expect 'zevo-cli --to /tmp ' 'get search url'
expect 'zevo-cli -j 4 u' 'url'
expect 'zevo-cli --' '--help --hq --jobs --json --proxy --to --version'
expect 'zevo-cli search --' '--help --json --proxy --version'
expect 'zevo-cli get 周杰伦 1 --' '--help --hq --jobs --proxy --to --version'
expect 'zevo-cli --proxy ' 'http:// none socks5h://'
expect 'zevo-cli --proxy none g' 'get'
expect 'zevo-cli url --h' '--help --hq'
expect 'zevo-cli search 周杰伦 ' ''
expect 'zevo-cli get ' ''
expect 'zevo-cli -- -x ' ''
expect 'zevo-cli get --jobs ' '1 2 3 4 5 6 8'
expect "zevo-cli get --to $folder/so" "$folder/songs $folder/sound"

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: all cases pass"
