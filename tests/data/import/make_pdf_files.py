#!/usr/bin/python3
# Writes reportlab_sample.pdf with Debian's python3-reportlab and prints its geometry facts:
# a rectangle and a curve in two stroke colours, and the text "Ab" that the PDF converter
# outlines; the facts are in points (1/72 inch), y up from the page's lower edge.
from reportlab.lib.colors import Color
from reportlab.pdfgen import canvas

c = canvas.Canvas("reportlab_sample.pdf", pagesize=(400, 300), pageCompression=0)
c.setStrokeColor(Color(1, 0, 0))
c.setLineWidth(1)
c.rect(50, 40, 200, 100, stroke=1, fill=0)
c.setStrokeColor(Color(0, 0, 1))
p = c.beginPath()
p.moveTo(60, 200)
p.curveTo(100, 280, 200, 280, 240, 200)
c.drawPath(p, stroke=1, fill=0)
c.setFillColor(Color(0, 0, 0))
c.setFont("Helvetica", 40)
c.drawString(280, 60, "Ab")
c.showPage()
c.save()
print("rect 50 40 250 140")
print("curve 60 200 100 280 200 280 240 200")
# The text's box: Helvetica 40 pt from the baseline at (280, 60); "Ab" is at most 50 pt wide
# and its capitals 29 pt high.
print("textbox 279 59 335 92")
