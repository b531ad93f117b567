# Arithmetic for bench/run: medians, ratios and readable numbers (awk does the floating point).

# The median of the numbers given, one per argument.
median() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# a / b
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {print (b == 0) ? 0 : a / b}'
}

# The median of the per-round ratios of two space-separated series: each round pairs with itself.
median_ratio() {
    local -a a=($1) b=($2) r=()
    local i
    for i in "${!a[@]}"; do r+=("$(ratio "${a[$i]}" "${b[$i]}")"); done
    median "${r[@]}"
}

# A count with thousands separated: 1234567.8 -> 1,234,568
grouped() {
    awk -v x="$1" 'BEGIN {
        s = sprintf("%.0f", x); out = ""
        while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
        print s out
    }'
}

# A number with the given decimals: fixed 2.345 1 -> 2.3
fixed() {
    awk -v x="$1" -v d="$2" 'BEGIN {printf "%.*f\n", d, x}'
}

# "yes" when value op limit holds, else "NO": meets 0.8 '>=' 0.6
meets() {
    awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
        ok = (op == ">=") ? v >= l : (op == "<") ? v < l : (op == "<=") ? v <= l : 0
        print ok ? "yes" : "NO"
    }'
}
