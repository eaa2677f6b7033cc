# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

# bash completion for zevo-cli: its commands, and the options each command takes.

_zevo_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
        --to)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return ;;
        --proxy)
            mapfile -t COMPREPLY < <(compgen -W 'none http:// socks5h://' -- "$cur")
            return ;;
        -j | --jobs)
            mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 8' -- "$cur")
            return ;;
    esac

    # The command is the first word that is neither an option nor an option's value.
    local i command='' after=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --to | -j | --jobs | --proxy) ((i++)) ;;
            --) after=1 ;;
            -*) ((after)) && { command=${COMP_WORDS[i]}; break; } ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local options='--help --version --proxy'
        case $command in
            search) options+=' --json' ;;
            get) options+=' --hq --to --jobs' ;;
            url) options+=' --hq' ;;
            '') options+=' --json --hq --to --jobs' ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'search get url' -- "$cur")
    fi
}
complete -F _zevo_cli zevo-cli
