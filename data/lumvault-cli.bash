# bash completion for lumvault-cli. Commands and options come from the program's own help, and
# cipher names from "lumvault-cli ciphers", so they always match the installed program.

_lumvault_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local cword=$COMP_CWORD program=${COMP_WORDS[0]}

    if ((cword == 1)); then
        local commands
        commands=$("$program" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
        return
    fi

    local command=${COMP_WORDS[1]} help
    help=$("$program" "$command" --help 2>/dev/null) || return

    # The value placeholder of the option before the cursor: "NAME", "FILE", "a|b|c"...
    local value
    if [[ $prev == --* ]]; then
        value=$(sed -n "s/^  ${prev} \([^ ]*\).*/\1/p" <<<"$help" | head -n 1)
        if [[ -n $value ]]; then
            case $prev in
                --cipher)
                    mapfile -t COMPREPLY < <(compgen -W "$("$program" ciphers 2>/dev/null | cut -f1)" -- "$cur")
                    ;;
                *)
                    if [[ $value == *"|"* && $value != *[A-Z]* ]]; then
                        mapfile -t COMPREPLY < <(compgen -W "${value//|/ }" -- "$cur")
                    elif [[ $value == *FILE* || $value == IMG || $value == OUT ]]; then
                        compopt -o filenames 2>/dev/null
                        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                    fi
                    ;;
            esac
            return
        fi
    fi

    local options
    options=$(sed -n 's/^  \(-h, \)\{0,1\}\(--[a-z0-9-]*\).*/\2/p' <<<"$help")
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
} && complete -F _lumvault_cli lumvault-cli
