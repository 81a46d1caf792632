0import { priceWithDiscount } from './pricing.js';
import { roundCents } from '../util/money.js';

export class Cart {
  constructor() {
    this.lines = [];
  }

  add(product, quantity) {
    if (quantity <= 0) return;
    const line = this.lines.find((l) => l.product.sku === product.sku);
    if (line) {
      line.quantity += quantity;
    } else {
      this.lines.push({ product, quantity });
    }
  }

  total() {
    let sum = 0;
    for (const line of this.lines) {
      sum += priceWithDiscount(this, line);
    }
    return roundCents(sum);
  }
}
