# The one table bench/run prints: each section appends rows to $BENCH_ROWS.

table_header() {
    echo "| # | Measure | Result | Peer, same run | Ratio | Target | Met |"
    echo "|---|---|---|---|---|---|---|"
}

# row NUMBER MEASURE RESULT PEER RATIO TARGET MET
row() {
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$@" >>"$BENCH_ROWS"
}
