package com.example.shapes;

import java.util.List;

public abstract class Polygon implements Shape {
    protected final int corners;
    public final double side;

    protected Polygon(int corners, double side) {
        this.corners = corners;
        this.side = side;
    }

    public int getCorners() { return corners; }

    public static double totalArea(List<Shape> shapes) {
        double total = 0;
        for (Shape s : shapes) total += s.area();
        return total;
    }

    /** Colours a polygon may have. */
    public enum Colour { RED, GREEN, BLUE }

    public static class Builder {
        private int corners = 3;
        private double side = 1;

        public Builder corners(int corners) { this.corners = corners; return this; }
        public Builder side(double side) { this.side = side; return this; }
        public double perimeter() { return corners * side; }
    }
}
