# Horizontal bars of the time per frame of every frame benchmark, with the empty
# frame's time drawn as the floor and a second scale in multiples of it.
# Set on the command line: datafile (tab-separated: solid, wireframe or plain;
# label; µs), output, floor.
set encoding utf8
set terminal pngcairo size 960,800 font "DejaVu Sans,12" noenhanced
set output output
set datafile separator "\t"

solid = 0xE8861A; wireframe = 0x3C78B4; plain = 0x8C8C8C
colour(kind) = kind eq "solid" ? solid : kind eq "wireframe" ? wireframe : plain

stats datafile using 3 nooutput
# Room on the right for the figures at the bars' ends, and a free row at the top
# for the floor's name.
set xrange [0:STATS_max * 1.3]
set yrange [STATS_records - 0.4:-1.5]

set title "Time per frame of every shape and mode against the empty frame" font ",14"
set xlabel "time per frame (µs)"
set x2label "× empty frame"
set link x2 via x / floor inverse x * floor
set xtics nomirror out
set x2tics 1 out
set ytics nomirror scale 0
set grid x2tics lc rgb "#dddddd" lw 1 dt 1
set border 3
set style fill solid 0.9 noborder
set key below center horizontal reverse Left samplen 1.5 width 2 height 1.5

set arrow 1 from floor, graph 0 to floor, graph 1 nohead lw 2 dt 2 lc rgb "#202020" front
set label 1 sprintf("empty-frame floor: %.0f µs", floor) at floor, -1.0 \
    offset 0.6, 0 left front textcolor rgb "#202020"

plot datafile using 3:0:(0):3:($0 - 0.38):($0 + 0.38):(colour(strcol(1))):ytic(2) \
         with boxxyerror lc rgb variable notitle, \
     '' using 3:0:(sprintf("%.0f µs  %.2f ×", $3, $3 / floor)) \
         with labels left offset 0.6, 0 notitle, \
     keyentry with boxes lc rgb solid title "solid", \
     keyentry with boxes lc rgb wireframe title "wireframe", \
     keyentry with boxes lc rgb plain title "no shape"
