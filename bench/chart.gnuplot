# Throughput against picture size, one line per contender. scripts/bench.sh
# sets data (the benchmark's --chart-data file) and output (the image).
set terminal pngcairo size 1000,650 font ",11" noenhanced
set output output
set colorsequence podo
set linetype 9 linecolor rgb "#7f7f7f" pointtype 10  # the sequence has eight
set title "Binary PPM (maximum 255) to a bottom-up BGR bitmap"
set xlabel "pixel bytes per picture"
set ylabel "GB/s of pixel bytes"
set logscale xy 10
set format x "%.0s %cB"
set grid
set key outside below vertical maxrows 5
plot for [column = 2:*] data using 1:column with linespoints linewidth 2 pointsize 1.5 \
  title columnheader(column)
