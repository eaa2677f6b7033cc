# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# fish completion for zevo-cli: its commands, and the options each command takes.

complete -c zevo-cli -f
complete -c zevo-cli -n __fish_use_subcommand -a search -d 'list the songs found'
complete -c zevo-cli -n __fish_use_subcommand -a get -d 'download rows of a search'
complete -c zevo-cli -n __fish_use_subcommand -a url -d 'print the mp3 address of a row'
complete -c zevo-cli -s h -l help -d 'show the help'
complete -c zevo-cli -s V -l version -d 'show the version'
complete -c zevo-cli -n 'not __fish_seen_subcommand_from get url' -l json -d 'search: one JSON object per row'
complete -c zevo-cli -n 'not __fish_seen_subcommand_from search' -l hq -d 'get, url: high-quality addresses'
complete -c zevo-cli -n 'not __fish_seen_subcommand_from search url' -l to -x -a '(__fish_complete_directories)' -d 'get: download into this folder for this run'
complete -c zevo-cli -n 'not __fish_seen_subcommand_from search url' -s j -l jobs -x -d 'get: download up to this many songs at once'
complete -c zevo-cli -l proxy -x -a 'none http:// socks5h://' -d 'every request through this proxy (none: direct)'
